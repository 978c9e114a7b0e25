// Data files far bigger than the program ever writes, as another tool or a user could leave
// them: for the tests and the benchmarks of big files.
#pragma once

#include <cstddef>
#include <string>

// A settings file of about `size` bytes: many keys of many values, the program's own key last.
inline std::string bigSettingsFile(std::size_t size) {
    std::string file = "Windows Registry Editor Version 5.00\r\n\r\n";
    file.reserve(size + 256);
    for (std::size_t key = 0; file.size() < size; ++key) {
        file += "[HKEY_CURRENT_USER\\software\\Other\\Key" + std::to_string(key) + "]\r\n";
        for (int value = 0; value < 20 && file.size() < size; ++value) {
            file +=
                "\"Value" + std::to_string(value) + "\"=\"text " + std::to_string(key) + "\"\r\n";
        }
        file += "\r\n";
    }
    file += "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n\"Learn_Time\"=\"5\"\r\n";
    return file;
}
