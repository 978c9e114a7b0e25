// The results screen: the table read from the results file, what it shows when the file cannot
// be read, and its way back to the main menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "exam/exam_menu.h"
#include "exam/results_file.h"
#include "exam/results_screen.h"
#include "shell/main_menu.h"
#include "support/case_name.h"
#include "support/driver.h"
#include "support/platform_limits.h"
#include "support/test_app.h"
#include "support/text_fit.h"

namespace {

// One result as storeResults encodes it; level has the 16-bit type that makeExamResultRecord
// takes.
struct Result {
    std::string name;
    std::string mark;
    std::int16_t level;
    std::string date;
};

class ResultsScreenTest : public ::testing::Test {
  protected:
    // Writes each ExamResultRecord's raw bytes one after another, encoded with the app's code
    // page, so the screen decodes names with the code page they were written in.
    void storeResults(const std::vector<Result>& results) {
        std::string bytes;
        for (const Result& r : results) {
            const ExamResultRecord record =
                makeExamResultRecord(r.name, r.mark, r.level, r.date, t->codePage);
            bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        }
        t.folder().write(std::string(kResultsFileName), bytes);
    }

    // As the exam menu's Results opens it.
    frmResults& open() {
        // Shows and hides the forms in the order the main menu and exam menu would, inside the
        // app's event loop, so the results screen opens with the exam menu hidden; settle lets
        // that work finish.
        t->dispatch([this] {
            t->forms.get<Form5>().show();
            t->forms.get<frmExamen>().show();
            t->forms.get<Form5>().hide();
            t->forms.get<frmResults>().show();
            t->forms.get<frmExamen>().hide();
        });
        drive::settle();
        return t->forms.get<frmResults>();
    }

    // Row i as "name|mark|level|date".
    static std::string row(frmResults& f, int i) {
        // Cells are read from their captions and joined with '|', so an empty name gives a row
        // starting with '|'.
        return QStringList{f.UName(i).caption(), f.Mark(i).caption(), f.Level(i).caption(),
                           f.Udate(i).caption()}
            .join(QLatin1Char('|'))
            .toStdString();
    }

    static std::vector<std::string> rows(frmResults& f) {
        std::vector<std::string> all;
        // Rows are numbered from 1 up to kRows.
        for (int i = 1; i <= frmResults::kRows; ++i) {
            all.push_back(row(f, i));
        }
        return all;
    }

    static std::vector<std::string> emptyRows(std::vector<std::string> filled) {
        // Cells without a result show "--"; filled rows come first and the rest is padded up to
        // kRows.
        filled.resize(frmResults::kRows, "--|--|--|--");
        return filled;
    }

    TestApp t;
};

TEST_F(ResultsScreenTest, ListsTheResultsOldestFirstAndLeavesTheRestEmpty) {
    // Level 500 and -5 must show in full, and the empty name as an empty cell.
    storeResults({{"Pupil", "6.7", 50, "11.12.2023"},
                  {"", "10", 500, "12.12.2023"},
                  {"Müller", "0", -5, "13.12.2023"}});
    frmResults& f = open();
    EXPECT_EQ(rows(f), emptyRows({"Pupil|6.7|50|11.12.2023", "|10|500|12.12.2023",
                                  "Müller|0|-5|13.12.2023"}));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(ResultsScreenTest, ShowsTheFirstTenOfALongerFile) {
    std::vector<Result> results;
    std::vector<std::string> expected;
    // Twelve results are stored, but only the first kRows, in file order, are expected on screen.
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "P" + std::to_string(i);
        results.push_back({name, "5", static_cast<std::int16_t>(i), "1.1.2024"});
        if (i <= frmResults::kRows) {
            expected.push_back(name + "|5|" + std::to_string(i) + "|1.1.2024");
        }
    }
    storeResults(results);
    EXPECT_EQ(rows(open()), expected);
}

TEST_F(ResultsScreenTest, NoFileShowsAnEmptyTableWithoutComplaint) {
    frmResults& f = open();
    EXPECT_EQ(rows(f), emptyRows({}));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(ResultsScreenTest, AnUnreadableFileIsReportedWithItsReasonAndTheTableStaysEmpty) {
    // A folder where the results file should be makes the read fail. The reason is taken from
    // ReadExamResults itself, so the dialog's text can be matched exactly.
    const std::filesystem::path file = t.folder() / std::string(kResultsFileName);
    std::filesystem::create_directory(file);
    const std::string reason = ReadExamResults(file, t->codePage).error;
    ASSERT_NE(reason.find("tkLib.dll"), std::string::npos) << reason;
    // The dialog is expected before open because it appears while the screen opens.
    t.dialogs.expect(QStringLiteral("The results of the previous exams could not be read.\n\n") +
                     QString::fromStdString(reason));
    frmResults& f = open();
    ASSERT_EQ(t.dialogs.shown().size(), 1U);
    EXPECT_EQ(t.dialogs.shown()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(t.dialogs.shown()[0].title, "Pelorin");
    // After the error the table stays empty and the screen remains open.
    EXPECT_EQ(rows(f), emptyRows({}));
    EXPECT_TRUE(f.isVisible());
}

TEST_F(ResultsScreenTest, TakesTheMenusLook) {
    frmResults& f = open();
    Form5& menu = t->forms.get<Form5>();
    EXPECT_EQ(f.caption(), "Pelorin - Results");
    EXPECT_EQ(f.icon().cacheKey(), menu.icon().cacheKey());
    EXPECT_EQ(f.picture().cacheKey(), menu.picture().cacheKey());
    EXPECT_EQ(f.mouseIcon().pixmap().toImage(), menu.mouseIcon().pixmap().toImage());
    // At x 1200 the pointer is over the lit area, so the shape turns a stronger pink and the
    // custom pointer shows; at 1170, just left of it, both go back.
    drive::move(f, 1200, 8100);
    EXPECT_EQ(f.Shape3.fillColor(), QColor(255, 128, 128));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Custom);
    drive::move(f, 1170, 8100);
    EXPECT_EQ(f.Shape3.fillColor(), QColor(255, 192, 192));
    EXPECT_EQ(f.mousePointer(), Form::Pointer::Arrow);
}

enum class Way { MenuWord, MenuArea, CloseBox };

std::string wayName(const ::testing::TestParamInfo<Way>& way) {
    switch (way.param) {
        case Way::MenuWord:
            return "MenuWord";
        case Way::MenuArea:
            return "MenuArea";
        case Way::CloseBox:
            return "CloseBox";
    }
    // Reached only for a value outside the three named ways.
    return "Unknown";
}

class ResultsScreenLeaveTest : public ResultsScreenTest,
                               public ::testing::WithParamInterface<Way> {};

TEST_P(ResultsScreenLeaveTest, EveryWayOutLeadsToTheMainMenu) {
    frmResults& f = open();
    switch (GetParam()) {
        case Way::MenuWord:
            drive::click(f.Label2);
            break;
        case Way::MenuArea:
            // A right press inside the menu area counts as a way out too.
            drive::pressAt(f, 1300, 8300, Qt::RightButton);
            break;
        case Way::CloseBox:
            drive::closeBox(f);
            break;
    }
    drive::settle();
    EXPECT_TRUE(t->forms.get<Form5>().isVisible());
    // Leaving unloads the results screen rather than hiding it, and the exam menu stays hidden.
    EXPECT_FALSE(t->forms.isLoaded<frmResults>());
    EXPECT_FALSE(t->forms.get<frmExamen>().isVisible());
    EXPECT_TRUE(t.dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, ResultsScreenLeaveTest,
                         ::testing::Values(Way::MenuWord, Way::MenuArea, Way::CloseBox), wayName);

TEST_F(ResultsScreenTest, EveryVisitReadsTheFileAfresh) {
    storeResults({{"Ann", "8.3", 2, "1.1.2024"}});
    // Between the visits the file is rewritten, so the second open must show Bob first.
    drive::closeBox(open());
    storeResults({{"Bob", "10", 3, "2.1.2024"}, {"Ann", "8.3", 2, "1.1.2024"}});
    EXPECT_EQ(rows(open()), emptyRows({"Bob|10|3|2.1.2024", "Ann|8.3|2|1.1.2024"}));
}

// Names in other alphabets keep to their cell: the fallback for letters the main face lacks is
// a narrow one.
struct NameCase {
    const char* name;
    const char* locale;  // whose code page keeps the letters in the file
    const char* pupil;
};

const NameCase kLongNames[] = {
    {"Latin", "en_US", "Alexandra Johanson"},
    {"Cyrillic", "ru_RU", "Александра Петрова"},
    {"CyrillicHyphenated", "ru_RU", "Пётр Ёлкин-Щукин"},
    {"Greek", "el_GR", "Αλεξάνδρα Παπαδάκη"},
};

class ResultsScreenNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ResultsScreenNameTest, ALongNameStaysOnOneLineInItsCell) {
    const NameCase& c = GetParam();
#ifdef Q_OS_WIN
    if (std::string_view(c.name) != "Latin" &&
        !systemHasFontFamily(QStringLiteral("Comic Sans MS"))) {
        GTEST_SKIP() << "Windows has Comic Sans MS with these letters; where it is missing (as "
                        "under Wine) Qt's Windows fonts do not fall back to the narrow face";
    }
#endif
    // The locale picks the code page, so the name's letters survive in the file.
    TestApp t({".", "11.12.2023", c.locale});
    const ExamResultRecord record =
        makeExamResultRecord(c.pupil, "10", 18, "11.12.2023", t->codePage);
    t.folder().write(std::string(kResultsFileName),
                     std::string(reinterpret_cast<const char*>(&record), sizeof record));
    t->forms.get<Form5>().show();
    frmResults& f = t->forms.get<frmResults>();
    f.show();
    drive::settle();
    // The caption must hold the whole name, so it fits into the 20 name bytes in that code page.
    ASSERT_EQ(f.UName(1).caption(), QString::fromUtf8(c.pupil));
    // The name must not wrap onto a second line within its cell.
    EXPECT_TRUE(showsOnOneLine(f.UName(1)));
}

INSTANTIATE_TEST_SUITE_P(Alphabets, ResultsScreenNameTest, ::testing::ValuesIn(kLongNames),
                         CaseName());

}  // namespace
