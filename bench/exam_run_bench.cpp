// A 500-task exam driven through the exam run as a pupil would: three answers typed, then Next.
// Reports the time of each Next and the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "exam/exam_run.h"
#include "forms/fonts.h"
#include "forms/resources.h"
#include "support/driver.h"
#include "support/test_app.h"

namespace {

constexpr int kLevel = 500;

// Factors for a whole exam: a first task with three different second factors, then a steady
// walk through the table.
std::vector<int> examDigits() {
    std::vector<int> digits{2, 3, 4, 5, 6, 7};
    for (int draw = 0; draw < 6 * (kLevel - 1); ++draw) {
        digits.push_back(2 + (draw * 5) % 8);
    }
    return digits;
}

std::unique_ptr<TestApp> startExam() {
    auto t = std::make_unique<TestApp>();
    for (int digit : examDigits()) {
        t->random.append({ScriptedRandom::valueForDigit(digit)});
    }
    (*t)->module1.PupilName = "Bench";
    (*t)->module1.ExamLevel = kLevel;
    startExamen& run = (*t)->forms.get<startExamen>();
    run.show();
    drive::settle();
    return t;
}

void typeRightAnswers(startExamen& run) {
    const std::array<std::array<const Label*, 2>, 3> rows{
        {{&run.Label1, &run.Label2}, {&run.Label3, &run.Label4}, {&run.Label5, &run.Label6}}};
    const std::array<TextBox*, 3> boxes{&run.Text1, &run.Text2, &run.Text3};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const int product = rows[row][0]->caption().toInt() * rows[row][1]->caption().toInt();
        drive::click(*boxes[row]);
        drive::type(*boxes[row], QString::number(product));
    }
}

double peakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);  // KiB on Linux
}

// One iteration is one Next; the typing before it is not timed. The last Next of each exam
// includes the result view and the save of the result.
void BM_ExamRunNext(benchmark::State& state) {
    std::unique_ptr<TestApp> t = startExam();
    int task = 1;
    int exams = 0;
    for (auto _ : state) {
        startExamen& run = (*t)->forms.get<startExamen>();
        typeRightAnswers(run);
        const auto begin = std::chrono::steady_clock::now();
        drive::click(run.Label11);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        if (++task > kLevel) {
            if (run.lblMark.caption() != QStringLiteral("10")) {
                state.SkipWithError("the exam did not end with every answer right");
                break;
            }
            ++exams;
            t = startExam();
            task = 1;
        }
    }
    state.counters["exams"] = exams;
    state.counters["peak_rss_KiB"] = peakMemoryKiB();
}
BENCHMARK(BM_ExamRunNext)->Iterations(kLevel)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    initResources();
    installFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
