// A results file as two finished exams leave it: Anna's mark 8, then Boris's mark 6, both at
// level 5 on 1.2.2024.
#pragma once

#include <string>
#include <utility>

#include "exam/results_file.h"
#include "support/test_app.h"

inline void storeTwoResults(TestApp& t) {
    std::string bytes;
    for (const auto& [name, mark] : {std::pair{"Anna", "8"}, std::pair{"Boris", "6"}}) {
        const ExamResultRecord record =
            makeExamResultRecord(name, mark, 5, "1.2.2024", t->codePage);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    t.folder().write(std::string(kResultsFileName), bytes);
}
