// A settings file as the Options screen would have left it, for screens that read settings.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct StoredValue {
    std::string name;
    std::string text;
};

inline void storeSettings(const std::filesystem::path& file,
                          const std::vector<StoredValue>& values) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    out << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\software\\Pelorin]\r\n";
    for (const StoredValue& value : values) {
        out << '"' << value.name << "\"=\"" << value.text << "\"\r\n";
    }
}

// Tests and Education go straight to their screens, without the figure chooser.
inline void storeDontAsk(const std::filesystem::path& file) {
    storeSettings(file, {{"Test_DontAsk", "1"}});
}
