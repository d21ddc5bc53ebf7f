/*
 * Checks the naming rules that need no files. documentPath joins a cleaned tab name onto a folder,
 * unless the tab carries its own path. checkRename sorts a proposed name into unchanged, allowed
 * or unsafe. initialText gives each tab kind its starting text, and parseEditorCommand maps
 * command-bar texts to commands.
 */
#include "core/editor/DocumentNaming.h"
#include "core/editor/EditorCommand.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(DocumentNaming, NameIsStrippedOfParentStepsAndSlashesThenJoined) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    };
    // Traced from the table: "../notes/a.md" loses "../" and the inner slash and becomes
    // notesa.md. "..." loses one ".." and keeps ".". "/", ".." and "" leave nothing and fall back
    // to untitled.md. A trailing slash on the folder is not doubled, and spaces in the name are
    // kept as typed.
    const Case cases[] = {
        {"/srv/docs", "notes.md", "/srv/docs/notes.md"},
        {"/srv/docs", "../notes/a.md", "/srv/docs/notesa.md"},
        {"/srv/docs/", "a/b.md", "/srv/docs/ab.md"},
        {"/srv/docs", "..md", "/srv/docs/md"},
        {"/srv/docs", "...", "/srv/docs/."},
        {"/srv/docs", "/", "/srv/docs/untitled.md"},
        {"/srv/docs", "..", "/srv/docs/untitled.md"},
        {"/srv/docs", "", "/srv/docs/untitled.md"},
        {"/srv/docs", " a b.md ", "/srv/docs/ a b.md "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentNaming::documentPath(TabKind::markdown(c.name), c.folder), c.path)
            << c.name;
}

TEST(DocumentNaming, TabsTiedToAFileKeepTheirOwnPath) {
    // A tab that already names a file path ignores the folder it is given.
    EXPECT_EQ(
        DocumentNaming::documentPath(TabKind::json("config.json", "/x/y/config.json"), "/srv/docs"),
        "/x/y/config.json");
}

TEST(DocumentNaming, RenameAcceptsOnlyPlainNewNames) {
    using Check = DocumentNaming::RenameCheck;
    struct Case {
        const char* newName;
        Check expected;
    };
    // Empty and identical names count as unchanged, while a change of case or added spaces is
    // allowed. A tilde is unsafe only at the start, and any slash or ".." anywhere in the name is
    // unsafe.
    const Case cases[] = {
        {"", Check::unchanged},          {"notes.md", Check::unchanged},
        {"Notes.md", Check::allowed},    {" notes.md ", Check::allowed},
        {"a~b.md", Check::allowed},      {"~notes.md", Check::unsafe},
        {"sub/notes.md", Check::unsafe}, {"..notes.md", Check::unsafe},
        {"notes..md", Check::unsafe},    {"/etc/passwd", Check::unsafe},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentNaming::checkRename(c.newName, "notes.md"), c.expected) << c.newName;
}

TEST(DocumentNaming, NewDocumentsStartAsTheirUntouchedForm) {
    EXPECT_EQ(DocumentNaming::initialText(TabKind::markdown("a.md")), "# a.md\n\n");
    EXPECT_EQ(DocumentNaming::initialText(TabKind::json("a.json")), "{\n}\n");
}

TEST(EditorCommand, CommandBarTextsParse) {
    EXPECT_EQ(parseEditorCommand(":w"), EditorCommand::write);
    EXPECT_EQ(parseEditorCommand("  :rn\n"), EditorCommand::rename);
    EXPECT_EQ(parseEditorCommand(":rm"), EditorCommand::remove);
    // Surrounding white space is trimmed, as "  :rn\n" shows. Wrong case, an inner space, an
    // unknown command or a trailing argument all give no command.
    for (const char* other : {"", "  ", "w", ":W", ":wq", ": w", ":rn x"})
        EXPECT_FALSE(parseEditorCommand(other)) << other;
}
