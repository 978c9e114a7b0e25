/*
 * Moves the five settings between the registry key and the Options screen's controls. LoadSettings
 * reads each one with readSetting, which ends the program on any value storedNumber cannot read.
 * It applies only non-zero values, so the screen's own starting values stand for missing ones.
 * SaveSettings gathers the controls, sets Module1's AnimationOff before writing and writes all
 * five values under one HeldWrites. It puts AnimationOff back if the registry reports a write
 * failure.
 */
#include "settings/settings_store.h"

#include <type_traits>

#include "app/app.h"
#include "platform/number_text.h"
#include "settings/options_screen.h"
#include "settings/reg.h"
#include "settings/settings_repair.h"

namespace {

const std::string& kKeyPath = kSettingsKey;
// The same limit as HScroll3's maximum and the screen's Text2_Change.
constexpr std::int16_t kMaxExamMinimum = 500;

// Because of noreturn, readSetting dereferences stored only when it holds a value.
[[noreturn]] void configurationError(App& app) {
    app.dialogs.msgBox(QStringLiteral("Configuration error! Reinstall the Program!"),
                       MsgButtons::Ok, MsgIcon::Critical, QStringLiteral("Error!"));
    app.end();
}

template <class Int>
Int readSetting(App& app, const std::string& name) {
    // uint8_t reads with Byte width, and any other Int with Int16.
    const auto stored =
        storedNumber(reg::ReadKeyValue(app.registry, kHkeyCurrentUser, kKeyPath, name),
                     std::is_same_v<Int, std::uint8_t> ? StoredWidth::Byte : StoredWidth::Int16,
                     app.locale.decimalSeparator());
    if (!stored) {
        configurationError(app);
    }
    // With a "." separator, stored text "2.5" gives 2 and "3.5" gives 4 (half to even).
    return static_cast<Int>(*stored);
}

void applyLearnTime(Options& options, std::uint8_t seconds) {
    options.Text3.setText(QString::number(seconds));
    // A value outside the bar's 1 to 10 range throws InvalidPropertyValue, and LoadSettings turns
    // that into the configuration error.
    options.HScroll1.setValueChecked(seconds);
}

void applyTestFigure(App& app, Options& options, std::uint8_t figure) {
    // A non-zero figure means working with that figure: Option2 is chosen and Module1's
    // CurrentFigure follows it.
    options.Option2.setValue(true);
    options.Text1.setText(QString::number(figure));
    app.module1.CurrentFigure = figure;
}

// Only the screen itself stores an exam minimum, always 0..500; anything else was put there by
// hand and counts as missing rather than raising boxes from a hidden screen.
void applyExamMinimum(Options& options, std::int16_t level) {
    if (level >= 1 && level <= kMaxExamMinimum) {
        options.Text2.setText(QString::number(level));
    }
}

void applyAnimationOff(App& app, Options& options, std::uint8_t value) {
    options.Check2.setValue(value);
    app.module1.AnimationOff = value;
}

void writeSetting(App& app, const std::string& name, int value) {
    reg::WriteKeyValue(app.registry, kHkeyCurrentUser, kKeyPath, name,
                       reg::RegValue{static_cast<std::int32_t>(value)});
}

// One change of the store: a big settings file is read and saved once, not once per value.
void writeSettings(App& app, const Settings& settings) {
    const HeldWrites held(app.registry);
    reg::CreateKey(app.registry, kHkeyCurrentUser, kKeyPath);
    writeSetting(app, "Learn_Time", settings.LearnTime);
    writeSetting(app, "Test_Number", settings.TestFigure);
    writeSetting(app, "Test_DontAsk", settings.DontAskFigure);
    writeSetting(app, "Exam_min", settings.ExamMinLevel);
    writeSetting(app, "Animat_OFF", settings.AnimationOff);
}

// The read-only boxes only ever hold numbers put there by code.
std::uint8_t boxNumber(const TextBox& box) {
    // The empty separator is passed as is. Text that is no byte-sized number gives 0.
    return toUInt8(box.text().toStdString(), {}).value_or(0);
}

}  // namespace

void LoadSettings(App& app) {
    Options& options = app.forms.get<Options>();
    try {
        // Each if skips 0, the value for a missing setting. A missing Learn_time leaves Text3 at
        // "3".
        if (const auto seconds = readSetting<std::uint8_t>(app, "Learn_time")) {
            applyLearnTime(options, seconds);
        }
        if (const auto figure = readSetting<std::uint8_t>(app, "test_number")) {
            applyTestFigure(app, options, figure);
        }
        if (const auto dontAsk = readSetting<std::uint8_t>(app, "test_dontask")) {
            // Only 1 checks the box. A stored 2, for example, leaves it unchecked.
            options.Check1.setValue(dontAsk == 1 ? 1 : 0);
        }
        if (const auto level = readSetting<std::int16_t>(app, "exam_min")) {
            applyExamMinimum(options, level);
        }
        if (const auto animation = readSetting<std::uint8_t>(app, "animat_off")) {
            applyAnimationOff(app, options, animation);
        }
    } catch (const InvalidPropertyValue&) {
        configurationError(app);
    }
}

std::optional<Settings> GatherSettings(const Options& options,
                                       const std::string& decimalSeparator) {
    const std::string text = options.Text2.text().toStdString();
    // What the exam minimum rule complained of: a comma, no number, a negative number.
    const auto level = toInt16(text, decimalSeparator);
    // 0 passes here and is stored. LoadSettings then skips it, so Text2 keeps its starting text.
    if (text.find(',') != std::string::npos || !level || *level < 0 || *level > kMaxExamMinimum) {
        return std::nullopt;
    }
    Settings settings;
    // Under Option1 the figure saved is 0, which LoadSettings skips, leaving Option1 chosen.
    settings.TestFigure = options.Option2.value() ? boxNumber(options.Text1) : 0;
    settings.LearnTime = boxNumber(options.Text3);
    settings.ExamMinLevel = *level;
    settings.DontAskFigure = options.Check1.value() == 1 ? 1 : 0;
    // A greyed Check2 (value 2) is saved as 0.
    settings.AnimationOff = options.Check2.value() == 1 ? 1 : 0;
    return settings;
}

bool SaveSettings(App& app, Options& options) {
    const std::optional<Settings> settings = GatherSettings(options, app.locale.decimalSeparator());
    if (!settings) {
        app.dialogs.msgBox(QStringLiteral("Enter number from 1 to 500"));
        options.Text2.setFocusTo();
        return false;
    }
    // Module1 takes the new AnimationOff before the writes, and this copy restores it if they
    // fail.
    const std::uint8_t animationBefore = app.module1.AnimationOff;
    app.module1.AnimationOff = settings->AnimationOff;
    app.registry.takeWriteFailure();  // only this save's failures count
    writeSettings(app, *settings);
    // The earlier call at the start cleared older failures, so any text here comes from this save.
    if (const auto failure = app.registry.takeWriteFailure()) {
        app.module1.AnimationOff = animationBefore;
        app.dialogs.msgBox(QStringLiteral("The settings could not be saved.\n") +
                           QString::fromStdString(*failure));
        return false;
    }
    // CurrentFigure changes only after the writes succeed.
    app.module1.CurrentFigure = settings->TestFigure;
    return true;
}
