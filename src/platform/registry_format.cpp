#include "platform/registry_format.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/registry.h"
#include "platform/registry_encoding.h"

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kBlanks = " \t\r\n";

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view lineEnd(std::string_view raw) {
    if (raw.ends_with("\r\n")) {
        return raw.substr(raw.size() - 2);
    }
    return raw.ends_with('\n') ? raw.substr(raw.size() - 1) : std::string_view{};
}

std::string_view withoutLineEnd(std::string_view raw) {
    return raw.substr(0, raw.size() - lineEnd(raw).size());
}

// The first line of text, with its line end, taken off the front.
std::string_view takeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view line = text.substr(0, length);
    text.remove_prefix(length);
    return line;
}

bool endsWithBackslash(std::string_view raw) {
    const std::string_view content = trim(raw);
    return !content.empty() && content.back() == '\\';
}

// One logical line: continuation backslashes and line breaks removed. The last line of a hex
// value may end in a backslash too, where the file ends instead of going on: it continues with
// nothing, so that a line added after it later changes nothing.
std::string joinContinuations(std::string_view raw, bool hexValue) {
    std::string joined;
    while (!raw.empty()) {
        const std::string_view line = takeLine(raw);
        std::string_view content = withoutLineEnd(line);
        if (endsWithBackslash(line) && (hexValue || !raw.empty())) {
            content = trim(content);
            content.remove_suffix(1);
        }
        joined += content;
    }
    return joined;
}

// Lines the document adds end in LF where every line of the file does, else in CRLF.
std::string_view lineEndOf(std::string_view text) {
    const bool lf =
        text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos;
    return lf ? "\n" : "\r\n";
}

// Takes a quoted string with \\ and \" escapes from the front of text.
std::optional<std::string> takeQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return out;
        }
        if (text[i] == '\\') {
            if (++i == text.size() || (text[i] != '\\' && text[i] != '"')) {
                return std::nullopt;
            }
        }
        out += text[i];
    }
    return std::nullopt;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

std::optional<std::uint32_t> parseHexNumber(std::string_view digits) {
    std::uint32_t number = 0;
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

std::string littleEndian(std::uint32_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        bytes += static_cast<char>((number >> shift) & 0xFF);
    }
    return bytes;
}

std::uint32_t fromLittleEndian(std::string_view bytes) {
    std::uint32_t number = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        number = number << 8 | static_cast<unsigned char>(bytes[i]);
    }
    return number;
}

std::string hexDigits(std::uint32_t number, std::size_t width) {
    char digits[8] = {};
    const auto result = std::to_chars(digits, digits + sizeof digits, number, 16);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    return std::string(width > text.size() ? width - text.size() : 0, '0') + std::string(text);
}

std::optional<std::string> parseHexBytes(std::string_view list) {
    std::string bytes;
    if (trim(list).empty()) {
        return bytes;
    }
    while (true) {
        const std::size_t comma = list.find(',');
        const auto number = parseHexNumber(trim(list.substr(0, comma)));
        if (!number || *number > 0xFF) {
            return std::nullopt;
        }
        bytes += static_cast<char>(*number);
        if (comma == std::string_view::npos) {
            return bytes;
        }
        list.remove_prefix(comma + 1);
    }
}

// "hex:aa,bb" is binary, "hex(n):aa,bb" is type n; text in hex is UTF-16LE in this format.
std::optional<RegData> parseHexData(std::string_view rest) {
    std::uint32_t type = kRegBinary;
    if (rest.starts_with('(')) {
        const std::size_t close = rest.find(')');
        const auto number = parseHexNumber(rest.substr(1, close - 1));
        if (close == std::string_view::npos || !number) {
            return std::nullopt;
        }
        type = *number;
        rest.remove_prefix(close + 1);
    }
    if (!rest.starts_with(':')) {
        return std::nullopt;
    }
    auto bytes = parseHexBytes(rest.substr(1));
    if (!bytes) {
        return std::nullopt;
    }
    return RegData{type, type == kRegSz ? utf16LeToUtf8(*bytes) : *bytes};
}

std::optional<RegData> parseData(std::string_view data) {
    if (data.starts_with('"')) {
        auto text = takeQuoted(data);
        if (!text || !data.empty()) {
            return std::nullopt;
        }
        // Stored with its NUL, as the registry editor imports text.
        return RegData{kRegSz, *text + '\0'};
    }
    if (startsWithNoCase(data, "dword:")) {
        const auto number = parseHexNumber(data.substr(6));
        return number ? std::optional(RegData{kRegDword, littleEndian(*number)}) : std::nullopt;
    }
    if (startsWithNoCase(data, "hex")) {
        return parseHexData(data.substr(3));
    }
    return std::nullopt;
}

struct ValueLine {
    std::string name;
    std::string_view data;
};

std::optional<ValueLine> splitValueLine(std::string_view text) {
    text = trim(text);
    ValueLine line;
    if (text.starts_with('@')) {
        text.remove_prefix(1);
    } else if (auto name = takeQuoted(text)) {
        line.name = std::move(*name);
    } else {
        return std::nullopt;
    }
    text = trim(text);
    if (!text.starts_with('=')) {
        return std::nullopt;
    }
    line.data = trim(text.substr(1));
    return line;
}

// Steps over a quoted string at the front of text, as takeQuoted reads it, without keeping it.
bool skipQuoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') {
        return false;
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return true;
        }
        if (text[i] == '\\' && (++i == text.size() || (text[i] != '\\' && text[i] != '"'))) {
            return false;
        }
    }
    return false;
}

// The data of a value line, after its '='; none when text is no value line.
std::optional<std::string_view> valueData(std::string_view text) {
    text = trim(text);
    if (text.starts_with('@')) {
        text.remove_prefix(1);
    } else if (!skipQuoted(text)) {
        return std::nullopt;
    }
    text = trim(text);
    if (!text.starts_with('=')) {
        return std::nullopt;
    }
    return trim(text.substr(1));
}

bool isHexValue(std::string_view raw) {
    const auto data = valueData(withoutLineEnd(raw));
    return data && startsWithNoCase(*data, "hex");
}

std::string_view lastLine(std::string_view raw) {
    const std::size_t start = withoutLineEnd(raw).rfind('\n');
    return start == std::string_view::npos ? raw : raw.substr(start + 1);
}

// A hex value whose last line ends in a backslash takes the next line as its continuation.
bool continuesOnNextLine(std::string_view raw) {
    return isHexValue(raw) && endsWithBackslash(lastLine(raw));
}

// What a value reads back as: text up to its first NUL, with that NUL.
RegData storedForm(const RegData& data) {
    if (data.type != kRegSz) {
        return data;
    }
    return {kRegSz, data.bytes.substr(0, data.bytes.find('\0')) + '\0'};
}

std::string formatHexData(const RegData& data) {
    std::string text = data.type == kRegBinary ? "hex:" : "hex(" + hexDigits(data.type, 1) + "):";
    for (std::size_t i = 0; i < data.bytes.size(); ++i) {
        text += (i == 0 ? "" : ",") + hexDigits(static_cast<unsigned char>(data.bytes[i]), 2);
    }
    return text;
}

std::optional<std::string> formatValueLine(std::string_view name, const RegData& data) {
    std::string text;
    if (data.type == kRegSz) {
        text = quote(std::string_view(data.bytes).substr(0, data.bytes.find('\0')));
    } else if (data.type == kRegDword && data.bytes.size() == 4) {
        text = "dword:" + hexDigits(fromLittleEndian(data.bytes), 8);
    } else {
        text = formatHexData(data);
    }
    std::string line = (name.empty() ? "@" : quote(name)) + "=" + text;
    if (line.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    return line;
}

bool isWithinKey(std::string_view sectionKey, std::string_view keyPath) {
    return equalsNoCase(sectionKey, keyPath) ||
           (sectionKey.size() > keyPath.size() && sectionKey[keyPath.size()] == '\\' &&
            startsWithNoCase(sectionKey, keyPath));
}

// The length of the entry at the front of text: a line, or a hex value with the lines it goes
// on in. An entry is kept shorter than 4 GiB.
std::size_t entryLength(std::string_view text) {
    constexpr std::size_t kLongest = UINT32_MAX;
    std::string_view line = takeLine(text);
    std::size_t length = std::min(line.size(), kLongest);
    if (isHexValue(line)) {
        while (endsWithBackslash(line) && !text.empty()) {
            line = takeLine(text);
            if (length + line.size() > kLongest) {
                break;
            }
            length += line.size();
        }
    }
    return length;
}

struct ParsedValue {
    std::string name;
    RegData data;
};

// The entry as one logical line: a view of raw itself where nothing needs joining (the usual
// case), else joined holds it.
std::string_view logicalLine(std::string_view raw, std::string& joined) {
    const std::string_view text = withoutLineEnd(raw);
    if (text.find('\n') == std::string_view::npos && !endsWithBackslash(text)) {
        return text;
    }
    joined = joinContinuations(raw, isHexValue(raw));
    return joined;
}

std::optional<std::string_view> sectionKeyOf(std::string_view raw, std::string& joined) {
    const std::string_view content = trim(logicalLine(raw, joined));
    if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
        return content.substr(1, content.size() - 2);
    }
    return std::nullopt;
}

std::optional<ParsedValue> parseValue(std::string_view raw) {
    std::string joined;
    auto line = splitValueLine(logicalLine(raw, joined));
    if (!line) {
        return std::nullopt;
    }
    auto data = parseData(line->data);
    if (!data) {
        return std::nullopt;
    }
    return ParsedValue{std::move(line->name), std::move(*data)};
}

// A value as callers get it: from a UTF-16 file, text without lone surrogates.
RegData asRead(RegData data, bool utf16) {
    if (utf16 && data.type == kRegSz) {
        data.bytes = withoutLoneSurrogates(std::move(data.bytes));
    }
    return data;
}

// Reads text as parse would, keeping nothing but the value; later lines win, as when the
// registry editor imports the file.
std::optional<RegData> scanValue(std::string_view text, std::string_view keyPath,
                                 std::string_view name, bool utf16) {
    std::optional<RegData> found;
    bool inKey = false;
    std::string joined;
    while (!text.empty()) {
        const std::string_view raw = text.substr(0, entryLength(text));
        text.remove_prefix(raw.size());
        if (const auto key = sectionKeyOf(raw, joined)) {
            inKey = equalsNoCase(*key, keyPath);
        } else if (inKey) {
            auto value = parseValue(raw);
            if (value && equalsNoCase(value->name, name)) {
                found = std::move(value->data);
            }
        }
    }
    return found ? std::optional(asRead(std::move(*found), utf16)) : std::nullopt;
}

bool isSectionLine(std::string_view raw) {
    std::string joined;
    return sectionKeyOf(raw, joined).has_value();
}

}  // namespace

RegDocument RegDocument::parse(std::string fileBytes) {
    RegDocument document;
    RegText decoded = decodeRegFile(std::move(fileBytes));
    document.encoding_ = decoded.encoding;
    document.read_ = std::move(decoded.text);
    document.tail_ = std::move(decoded.tail);
    document.lineEnd_ = lineEndOf(document.read_);
    // A line of its own for each section; the lines between two sections as one run, looked
    // into when they are read and split into lines only where they are written.
    const std::string_view read = document.read_;
    for (std::size_t at = 0; at < read.size();) {
        const std::size_t length = entryLength(read.substr(at));
        const bool section = isSectionLine(read.substr(at, length));
        std::vector<Entry>& entries = document.entries_;
        if (!section && !entries.empty() && entries.back().kind == Kind::Lines &&
            entries.back().length <= UINT32_MAX - length) {
            entries.back().length += static_cast<std::uint32_t>(length);
        } else {
            entries.push_back({at, static_cast<std::uint32_t>(length), false,
                               section ? Kind::Section : Kind::Lines});
        }
        at += length;
    }
    return document;
}

RegDocument::Kind RegDocument::kindOf(std::string_view raw) {
    std::string joined;
    const std::string_view content = trim(logicalLine(raw, joined));
    if (content.size() >= 2 && content.front() == '[' && content.back() == ']') {
        return Kind::Section;
    }
    const auto data = valueData(content);
    return data && parseData(*data) ? Kind::Value : Kind::Other;
}

std::string_view RegDocument::raw(const Entry& entry) const {
    return std::string_view(entry.added ? added_ : read_).substr(entry.begin, entry.length);
}

// Whether the entry is a section of keyPath itself, or with orBelow also of a sub-key of it.
bool RegDocument::isSectionOf(const Entry& entry, std::string_view keyPath, bool orBelow) const {
    if (entry.kind != Kind::Section) {
        return false;
    }
    std::string joined;
    const auto key = sectionKeyOf(raw(entry), joined);
    return key && (orBelow ? isWithinKey(*key, keyPath) : equalsNoCase(*key, keyPath));
}

std::string RegDocument::valueName(const Entry& entry) const {
    auto value = parseValue(raw(entry));
    return value ? std::move(value->name) : std::string();
}

// raw must not lie in added_ itself.
RegDocument::Entry RegDocument::addEntry(std::string_view raw) {
    const Entry entry{added_.size(), static_cast<std::uint32_t>(raw.size()), true, kindOf(raw)};
    added_ += raw;
    return entry;
}

// The run becomes its lines, each an entry of its own; the text stays as it is.
void RegDocument::splitRun(std::size_t index) {
    const Entry run = entries_[index];
    const std::string_view text = raw(run);
    std::vector<Entry> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = entryLength(text.substr(at));
        lines.push_back({run.begin + at, static_cast<std::uint32_t>(length), run.added,
                         kindOf(text.substr(at, length))});
        at += length;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), lines.begin(),
                    lines.end());
}

// Before a change: every line of keyPath's sections, and the document's last line, as entries
// of their own. Nothing is changed that undoChanges would have to undo.
void RegDocument::splitForChange(std::string_view keyPath) {
    bool inKey = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].kind == Kind::Section) {
            inKey = isSectionOf(entries_[i], keyPath, false);
        } else if (inKey && entries_[i].kind == Kind::Lines) {
            splitRun(i);
        }
    }
    if (!entries_.empty() && entries_.back().kind == Kind::Lines) {
        splitRun(entries_.size() - 1);
    }
}

void RegDocument::setRaw(std::size_t index, const std::string& raw) {
    undo_.push_back({index, entries_[index]});
    entries_[index] = addEntry(raw);
}

void RegDocument::insertEntry(std::size_t index, Entry entry) {
    undo_.push_back({index, std::nullopt});
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), entry);
}

void RegDocument::undoChanges() {
    for (auto change = undo_.rbegin(); change != undo_.rend(); ++change) {
        if (change->old) {
            entries_[change->index] = *change->old;
        } else {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(change->index));
        }
    }
    undo_.clear();
}

std::string RegDocument::text() const {
    std::size_t size = 0;
    for (const Entry& entry : entries_) {
        size += entry.length;
    }
    std::string out;
    out.reserve(size);
    for (const Entry& entry : entries_) {
        out += raw(entry);
    }
    return out;
}

std::string RegDocument::serialize() const {
    if (encoding_ == RegEncoding::Utf8 && tail_.empty()) {
        return text();
    }
    return encodeRegFile(encoding_, text(), tail_);
}

bool RegDocument::hasKey(std::string_view keyPath) const {
    for (const Entry& entry : entries_) {
        if (isSectionOf(entry, keyPath, true)) {
            return true;
        }
    }
    return false;
}

void RegDocument::addSection(std::string_view keyPath) {
    splitForChange(keyPath);
    appendSection(keyPath);
}

void RegDocument::appendSection(std::string_view keyPath) {
    if (entries_.empty()) {
        insertEntry(entries_.size(), addEntry(std::string(kHeader) + lineEnd_));
    } else {
        terminateLastLine();
    }
    if (!trim(raw(entries_.back())).empty()) {
        insertEntry(entries_.size(), addEntry(lineEnd_));
    }
    insertEntry(entries_.size(), addEntry("[" + std::string(keyPath) + "]" + lineEnd_));
}

// The key's sections read line by line, runs included, without splitting anything.
std::optional<RegData> RegDocument::value(std::string_view keyPath, std::string_view name) const {
    std::optional<RegData> found;
    bool inKey = false;
    for (const Entry& entry : entries_) {
        if (entry.kind == Kind::Section) {
            inKey = isSectionOf(entry, keyPath, false);
            continue;
        }
        if (!inKey || entry.kind == Kind::Other) {
            continue;
        }
        std::string_view lines = raw(entry);
        while (!lines.empty()) {
            const std::string_view line = lines.substr(0, entryLength(lines));
            lines.remove_prefix(line.size());
            auto value = parseValue(line);
            if (value && equalsNoCase(value->name, name)) {
                found = std::move(value->data);
            }
        }
    }
    return found ? std::optional(asRead(std::move(*found), isUtf16(encoding_))) : std::nullopt;
}

bool RegDocument::setValue(std::string_view keyPath, std::string_view name, const RegData& data) {
    splitForChange(keyPath);
    undo_.clear();
    const std::size_t addedBefore = added_.size();
    if (!putValue(keyPath, name, data) || !readsBack(keyPath, name, data)) {
        undoChanges();
        added_.resize(addedBefore);
        return false;
    }
    undo_.clear();
    return true;
}

bool RegDocument::putValue(std::string_view keyPath, std::string_view name, const RegData& data) {
    if (const auto index = lastValueIndex(keyPath, name)) {
        const Entry& entry = entries_[*index];
        const auto line = formatValueLine(valueName(entry), data);
        if (line) {
            setRaw(*index, *line + std::string(lineEnd(raw(entry))));
        }
        return line.has_value();
    }
    const auto line = formatValueLine(name, data);
    if (!line) {
        return false;
    }
    if (!sectionEnd(keyPath)) {
        appendSection(keyPath);
    }
    insertLine(*sectionEnd(keyPath), addEntry(*line + lineEnd_));
    return true;
}

// As the next run of the program will find it: the file read afresh.
bool RegDocument::readsBack(std::string_view keyPath, std::string_view name,
                            const RegData& data) const {
    const RegText file = decodeRegFile(serialize());
    const auto back = scanValue(file.text, keyPath, name, isUtf16(file.encoding));
    const RegData expected = storedForm(data);
    return back && back->type == expected.type && back->bytes == expected.bytes;
}

// Later lines win, as when the registry editor imports the file. The key's runs are split.
std::optional<std::size_t> RegDocument::lastValueIndex(std::string_view keyPath,
                                                       std::string_view name) const {
    std::optional<std::size_t> found;
    bool inKey = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.kind == Kind::Section) {
            inKey = isSectionOf(entry, keyPath, false);
        } else if (inKey && entry.kind == Kind::Value && equalsNoCase(valueName(entry), name)) {
            found = i;
        }
    }
    return found;
}

// Just after the last non-blank line of the key's last section. The key's runs are split.
std::optional<std::size_t> RegDocument::sectionEnd(std::string_view keyPath) const {
    std::optional<std::size_t> end;
    bool inKey = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.kind == Kind::Section) {
            inKey = isSectionOf(entry, keyPath, false);
        }
        if (inKey && !trim(raw(entry)).empty()) {
            end = i + 1;
        }
    }
    return end;
}

// A blank line ends a hex value that would go on into the new line.
void RegDocument::insertLine(std::size_t index, Entry entry) {
    if (index > 0 && lineEnd(raw(entries_[index - 1])).empty()) {
        setRaw(index - 1, std::string(raw(entries_[index - 1])) + lineEnd_);
    }
    if (index > 0 && continuesOnNextLine(raw(entries_[index - 1]))) {
        insertEntry(index, addEntry(lineEnd_));
        ++index;
    }
    insertEntry(index, entry);
}

void RegDocument::terminateLastLine() {
    if (!entries_.empty() && lineEnd(raw(entries_.back())).empty()) {
        setRaw(entries_.size() - 1, std::string(raw(entries_.back())) + lineEnd_);
    }
}
