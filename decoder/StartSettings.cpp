#include "decoder/StartSettings.h"

#include "decoder/DecoderStart.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace StartSettings {

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string home()
{
    const char *home = std::getenv("HOME");
    return home ? home : "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs, taken as Qt takes it (quotes and a
// last slash dropped, $HOME put in); $HOME/Documents without it.
std::string documents()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::ifstream dirs((config && *config ? std::string(config) : home() + "/.config") + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(dirs, line);) {
        line = trimmed(line);
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() > 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home() + value.substr(5);
        if (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (!value.empty())
            return value;
    }
    return home() + "/Documents";
}

bool isOne(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

std::string filePath()
{
    return documents() + "/Lumovira Image Viewer/UserSettings.ini";
}

std::string value(const std::string &key, const std::string &fallback)
{
    std::ifstream file(filePath());
    bool general = true; // keys before any section are the General section's
    for (std::string line; std::getline(file, line);) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            general = line == "[General]";
            continue;
        }
        const size_t equals = line.find('=');
        if (general && equals != std::string::npos && trimmed(line.substr(0, equals)) == key)
            return trimmed(line.substr(equals + 1));
    }
    return fallback;
}

bool sandboxWanted()
{
    if (isOne("LUMO_DECODE_INPROCESS"))
        return false;
    // As QVariant reads a bool from text: "false", "0" and nothing are false.
    const std::string wanted = value("decodeSandbox", "true");
    return isOne("LUMO_DECODE_SANDBOX") || !(wanted.empty() || wanted == "false" || wanted == "0");
}

unsigned long memoryLimitMb()
{
    const std::string text = value("decoderMemoryLimit", std::to_string(DecoderStart::DefaultLimitMb));
    // As QVariant reads a number from text: anything but digits is 0, which the bound lifts.
    char *end = nullptr;
    const unsigned long mb = std::strtoul(text.c_str(), &end, 10);
    return std::max(64ul, end && *end == 0 && !text.empty() ? mb : 0ul);
}

} // namespace StartSettings
