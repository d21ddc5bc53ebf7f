// Labels of statuses and sources, and the mapping between entries and server objects.
#include "core/mcp/MCPServerEntry.h"

#include "core/mcp/MCPServerNames.h"

namespace vantorel {

// Kind::unknown breaks out of the switch on purpose and shares the fallback with any value the
// switch does not name, so an entry with no status yet reads "waiting".
std::string MCPStatus::label() const {
    switch (kind) {
    case Kind::connected:
        return "connected";
    case Kind::connecting:
        return "connecting";
    case Kind::failed:
        return "failed";
    case Kind::needsAuth:
        return "needs auth";
    case Kind::idle:
        return "idle";
    case Kind::unknown:
        break;
    }
    return "waiting";
}

// claudeAI and discovered, the two sources configSourceIsCloud counts as cloud, both fall through
// to "cloud".
std::string configSourceLabel(ConfigSource source) {
    switch (source) {
    case ConfigSource::claudeJson:
        return "global";
    case ConfigSource::projectJson:
        return "project";
    case ConfigSource::claudeJsonLocal:
        return "local";
    case ConfigSource::claudeAI:
    case ConfigSource::discovered:
        break;
    }
    return "cloud";
}

// The key serves as both id and name, and the first-party flag comes from it before the object is
// looked at, so a non-object value still gives a named entry with every other field at its
// default.
MCPServerEntry MCPServerEntry::fromConfig(const std::string& name, const nlohmann::json& conf,
                                          ConfigSource source) {
    MCPServerEntry e;
    e.id = name;
    e.name = name;
    e.source = source;
    e.isFirstParty = MCPServerNames::isFirstParty(name);
    if (!conf.is_object())
        return e;
    if (auto it = conf.find("command"); it != conf.end() && it->is_string())
        e.command = it->get<std::string>();
    if (auto it = conf.find("args"); it != conf.end() && it->is_array()) {
        std::vector<std::string> args;
        args.reserve(it->size());
        for (const auto& a : *it) {
            // One non-string element drops the whole list rather than keeping the rest: ["a", 1]
            // reads as no arguments; env below does the same with its values.
            if (!a.is_string()) {
                args.clear();
                break;
            }
            args.push_back(a.get<std::string>());
        }
        e.args = std::move(args);
    }
    if (auto it = conf.find("env"); it != conf.end() && it->is_object()) {
        std::map<std::string, std::string> env;
        for (const auto& [k, v] : it->items()) {
            if (!v.is_string()) {
                env.clear();
                break;
            }
            env[k] = v.get<std::string>();
        }
        e.envVars = std::move(env);
    }
    if (auto it = conf.find("type"); it != conf.end() && it->is_string())
        e.transport = it->get<std::string>();
    if (auto it = conf.find("url"); it != conf.end() && it->is_string())
        e.url = it->get<std::string>();
    return e;
}

void MCPServerEntry::applyModelledFields(nlohmann::json& object) const {
    if (!object.is_object())
        object = nlohmann::json::object();
    // A member is touched only where it reads back differently from the entry,
    // so an unchanged server keeps its exact text ("type": "stdio", "env": {}).
    const MCPServerEntry current = fromConfig(id, object, source);
    // A value equal to the reader's default is removed rather than written: an empty command,
    // arguments or environment, "stdio" as type, or no url.
    auto put = [&](const char* key, bool present, nlohmann::json value) {
        if (present)
            object[key] = std::move(value);
        else
            object.erase(key);
    };
    if (current.command != command)
        put("command", !command.empty(), command);
    if (current.args != args)
        put("args", !args.empty(), args.get());
    if (current.envVars != envVars)
        put("env", !envVars.empty(), envVars.get());
    if (current.transport != transport)
        put("type", transport != "stdio", transport);
    if (current.url != url)
        put("url", url.has_value(), url.value_or(""));
}

// Starting from an empty object, only the members that differ from the defaults end up in it.
nlohmann::json MCPServerEntry::configObject() const {
    nlohmann::json object = nlohmann::json::object();
    applyModelledFields(object);
    return object;
}

} // namespace vantorel
