// The desktop's wish for high contrast elsewhere than on Windows: a GTK theme named
// HighContrast, or GNOME's setting as gsettings reports it, asked only on GNOME.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/high_contrast.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

namespace {

// A variable set, or unset, for as long as this lives.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value)
        : name_(name), before_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value) {
            qputenv(name, QByteArray::fromStdString(*value));
        } else {
            qunsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (wasSet_) {
            qputenv(name_, before_);
        } else {
            qunsetenv(name_);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name_;
    QByteArray before_;
    bool wasSet_;
};

struct DesktopCase {
    const char* name;
    std::optional<std::string> gtkTheme;
    std::optional<std::string> desktop;
    const char* gsettingsSays;  // nullptr: no gsettings on the path
    bool asks;
    bool gsettingsAsked;
};

const DesktopCase kDesktops[] = {
    {"GnomeSwitchedOn", std::nullopt, "GNOME", "true", true, true},
    {"GnomeSwitchedOff", std::nullopt, "GNOME", "false", false, true},
    {"GnomeAmongSeveralDesktops", std::nullopt, "ubuntu:GNOME", "true", true, true},
    {"GnomeWithoutGsettings", std::nullopt, "GNOME", nullptr, false, false},
    {"GsettingsFailing", std::nullopt, "GNOME", "No such schema", false, true},
    {"OtherDesktopNeverAsksGsettings", std::nullopt, "KDE", "true", false, false},
    {"NoDesktopNamed", std::nullopt, std::nullopt, "true", false, false},
    {"GtkThemeHighContrast", "HighContrast", "XFCE", "false", true, false},
    {"GtkThemeHighContrastInverse", "HighContrastInverse:dark", std::nullopt, nullptr, true, false},
    {"OtherGtkTheme", "Adwaita", "GNOME", "false", false, true},
};

class HighContrastDesktopTest : public ::testing::TestWithParam<DesktopCase> {};

// gsettings is played by a script on PATH that notes what it was asked and answers as the
// case says (failing with status 1 unless it says true or false).
TEST_P(HighContrastDesktopTest, ReadsTheWishAsTheDesktopSaysIt) {
    const DesktopCase& c = GetParam();
    TempDir folder;
    const std::filesystem::path asked = folder.path() / "asked";
    if (c.gsettingsSays != nullptr) {
        const std::string says = c.gsettingsSays;
        const bool answers = says == "true" || says == "false";
        folder.write("gsettings", "#!/bin/sh\necho \"$@\" > '" + asked.string() + "'\necho '" +
                                      says + "'\nexit " + (answers ? "0" : "1") + "\n");
        std::filesystem::permissions(folder.path() / "gsettings",
                                     std::filesystem::perms::owner_all);
    }
    const EnvironmentVariable path("PATH", folder.path().string());
    const EnvironmentVariable theme("GTK_THEME", c.gtkTheme);
    const EnvironmentVariable desktop("XDG_CURRENT_DESKTOP", c.desktop);

    EXPECT_EQ(desktopAsksHighContrast(), c.asks);
    QFile question(QString::fromStdString(asked.string()));
    EXPECT_EQ(question.exists(), c.gsettingsAsked);
    if (question.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(question.readAll(), "get org.gnome.desktop.a11y.interface high-contrast\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, HighContrastDesktopTest, ::testing::ValuesIn(kDesktops),
                         CaseName());

}  // namespace
