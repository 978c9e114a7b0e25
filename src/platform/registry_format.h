// The registry-editor export format, kept line by line so that a rewrite changes only the
// values it sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_encoding.h"

// A value as RegQueryValueEx hands it out: its type and its data bytes.
struct RegData {
    std::uint32_t type = 0;
    std::string bytes;
};

class RegDocument {
  public:
    // Accepts UTF-8 (with or without a BOM) and UTF-16 of either byte order with a BOM, CRLF or
    // LF line ends. The document keeps the file's text once (a UTF-8 file's bytes are taken
    // over, not copied), plus a few bytes for each section, so a big file costs little more
    // than its size.
    static RegDocument parse(std::string fileBytes);
    // In the encoding, byte-order mark and line ends the file was read in (UTF-8 with CRLF for a
    // new file); lines this document did not write keep their bytes, whatever they hold (a
    // broken surrogate of a UTF-16 file included).
    std::string serialize() const;

    // True when the key has a section of its own or of one of its sub-keys.
    bool hasKey(std::string_view keyPath) const;
    void addSection(std::string_view keyPath);
    std::optional<RegData> value(std::string_view keyPath, std::string_view name) const;
    // Replaces the value in place or appends it to the key's section (added when missing).
    // False, and the document unchanged, unless the file then reads the value back as written
    // (text with a line break cannot be held, nor text a UTF-16 file cannot spell).
    bool setValue(std::string_view keyPath, std::string_view name, const RegData& data);

  private:
    // Lines: a run of lines between two sections, none of them a section, as the file was read;
    // split into its lines (Other and Value) where a change needs them one by one.
    enum class Kind : std::uint8_t { Other, Section, Value, Lines };
    // One line, or a hex value with its continuation lines, or a run of them: where its bytes
    // lie, line ends included, in the text read or in the text added since.
    struct Entry {
        std::size_t begin = 0;
        std::uint32_t length = 0;
        bool added = false;
        Kind kind = Kind::Other;
    };

    static Kind kindOf(std::string_view raw);
    std::string_view raw(const Entry& entry) const;
    bool isSectionOf(const Entry& entry, std::string_view keyPath, bool orBelow) const;
    std::string valueName(const Entry& entry) const;
    Entry addEntry(std::string_view raw);
    void splitRun(std::size_t index);
    void splitForChange(std::string_view keyPath);
    void appendSection(std::string_view keyPath);
    // Every change of entries_ goes through these two, so that setValue can undo it.
    void setRaw(std::size_t index, const std::string& raw);
    void insertEntry(std::size_t index, Entry entry);
    void undoChanges();
    std::string text() const;
    bool putValue(std::string_view keyPath, std::string_view name, const RegData& data);
    bool readsBack(std::string_view keyPath, std::string_view name, const RegData& data) const;
    std::optional<std::size_t> lastValueIndex(std::string_view keyPath,
                                              std::string_view name) const;
    std::optional<std::size_t> sectionEnd(std::string_view keyPath) const;
    void insertLine(std::size_t index, Entry entry);
    void terminateLastLine();

    std::string read_;   // the file's text as read, as UTF-8 (see RegText)
    std::string tail_;   // a UTF-16 file's odd last byte
    std::string added_;  // the text of entries written since, one after the other
    std::vector<Entry> entries_;
    struct Change {
        std::size_t index;
        std::optional<Entry> old;  // none: the entry at index was inserted
    };
    std::vector<Change> undo_;
    RegEncoding encoding_ = RegEncoding::Utf8;
    std::string lineEnd_ = "\r\n";  // for lines this document adds
};
