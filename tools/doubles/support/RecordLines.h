#pragma once
// Reading the records of the target window and the game probe: text lines
// "<ms> <word> key=value ...", read while the helper still writes them.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/Utf16File.h"

struct RecordLine {
    unsigned long ms = 0;
    std::string word;  // "keydown", "pad=0"... the first item after the time
    std::string text;  // the whole line after the time

    // The value of "key=value" in the line, or `fallback`.
    std::string Value(const std::string& key, const std::string& fallback = "") const {
        std::istringstream in(text);
        std::string item;
        while (in >> item)
            if (item.compare(0, key.size() + 1, key + "=") == 0) return item.substr(key.size() + 1);
        return fallback;
    }
    long Number(const std::string& key, int base = 10, long fallback = -99999) const {
        std::string v = Value(key);
        if (v.empty()) return fallback;
        return std::strtol(v.c_str(), nullptr, base);
    }
};

// One complete line "<ms> <word> ..."; false for a line without a word.
inline bool ParseRecordLine(const std::string& text, RecordLine& line) {
    size_t space = text.find(' ');
    if (space == std::string::npos) return false;
    line.ms = std::strtoul(text.c_str(), nullptr, 10);
    line.text = text.substr(space + 1);
    line.word = line.text.substr(0, line.text.find(' '));
    return true;
}

// Complete lines only: a line still being written has no newline yet.
inline std::vector<RecordLine> ReadRecord(const std::wstring& path) {
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::vector<RecordLine> lines;
    std::string current;
    for (unsigned char c : bytes) {
        if (c != '\n') {
            current += static_cast<char>(c);
            continue;
        }
        RecordLine line;
        if (ParseRecordLine(current, line)) lines.push_back(line);
        current.clear();
    }
    return lines;
}
