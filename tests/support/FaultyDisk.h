// A disk that fails SQLite's writes on demand: the process's default SQLite
// file layer is wrapped, and while a fault is set every write to a file
// whose name ends with the given text answers with that error.
#pragma once

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>

namespace vantorel::test {

class FaultyDisk {
  public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "vantorel-faulty-disk";
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultyDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
        current() = this;
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current() = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // Writes to files whose names end with nameEnd fail with code
    // (SQLITE_FULL, SQLITE_IOERR_WRITE) until clear().
    void failWrites(const std::string& nameEnd, int code) {
        std::lock_guard lock(mutex_);
        nameEnd_ = nameEnd;
        code_ = code;
    }
    void clear() { failWrites({}, SQLITE_OK); }
    int failedWrites() const {
        std::lock_guard lock(mutex_);
        return failed_;
    }

  private:
    static FaultyDisk*& current() {
        static FaultyDisk* disk = nullptr;
        return disk;
    }

    // The real file object as the real layer made it, with a copy of its
    // methods whose write asks first; the methods' other entries are the
    // real ones, so the object stays the real layer's.
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* disk = static_cast<FaultyDisk*>(vfs->pAppData);
        const int rc = disk->real_->xOpen(disk->real_, name, file, flags, outFlags);
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        std::lock_guard lock(disk->mutex_);
        auto& copy = disk->methods_[file->pMethods];
        if (!copy.xWrite) {
            copy = *file->pMethods;
            copy.xWrite = &FaultyDisk::write;
        }
        disk->realMethods_[&copy] = file->pMethods;
        disk->names_[file] = name ? name : "";
        file->pMethods = &copy;
        return rc;
    }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        FaultyDisk* disk = current();
        const sqlite3_io_methods* real = nullptr;
        {
            std::lock_guard lock(disk->mutex_);
            real = disk->realMethods_.at(file->pMethods);
            const std::string& name = disk->names_[file];
            if (disk->code_ != SQLITE_OK && name.size() >= disk->nameEnd_.size() &&
                name.compare(name.size() - disk->nameEnd_.size(), std::string::npos,
                             disk->nameEnd_) == 0) {
                ++disk->failed_;
                return disk->code_;
            }
        }
        return real->xWrite(file, data, amount, offset);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    mutable std::mutex mutex_;
    std::map<const sqlite3_io_methods*, sqlite3_io_methods> methods_;
    std::map<const sqlite3_io_methods*, const sqlite3_io_methods*> realMethods_;
    // Names by file object; a freed object's slot is taken by the next file
    // opened there, which sets its own name.
    std::map<const sqlite3_file*, std::string> names_;
    std::string nameEnd_;
    int code_ = SQLITE_OK;
    int failed_ = 0;
};

} // namespace vantorel::test
