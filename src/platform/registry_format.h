// The registry-editor export format, kept line by line so that a rewrite changes only the
// values it sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A value as RegQueryValueEx hands it out: its type and its data bytes.
struct RegData {
    std::uint32_t type = 0;
    std::string bytes;
};

class RegDocument {
  public:
    // Accepts UTF-8 (with or without a BOM) and UTF-16LE with a BOM, CRLF or LF line ends.
    static RegDocument parse(std::string_view fileBytes);
    // UTF-8; lines this document did not write keep their bytes and line ends.
    std::string serialize() const;

    // True when the key has a section of its own or of one of its sub-keys.
    bool hasKey(std::string_view keyPath) const;
    void addSection(std::string_view keyPath);
    std::optional<RegData> value(std::string_view keyPath, std::string_view name) const;
    // Replaces the value in place or appends it to the key's section (added when missing).
    // False, and the document unchanged, unless the file then reads the value back as written
    // (text with a line break cannot be held).
    bool setValue(std::string_view keyPath, std::string_view name, const RegData& data);

  private:
    enum class Kind { Other, Section, Value };
    struct Entry {
        Kind kind = Kind::Other;
        std::string raw;   // the entry's bytes in the file, line ends included
        std::string key;   // of a section
        std::string name;  // of a value
        RegData data;      // of a value
    };

    static Entry parseEntry(std::string raw);
    bool putValue(std::string_view keyPath, std::string_view name, const RegData& data);
    bool readsBack(std::string_view keyPath, std::string_view name, const RegData& data) const;
    std::optional<std::size_t> lastValueIndex(std::string_view keyPath,
                                              std::string_view name) const;
    std::optional<std::size_t> sectionEnd(std::string_view keyPath) const;
    void insertLine(std::size_t index, Entry entry);
    void terminateLastLine();

    std::vector<Entry> entries_;
    bool utf8Bom_ = false;
};
