/*
 * Builds the finished exam's mark text once, puts it in startExamen's lblMark, then appends the
 * pupil's name, that mark, the level and today's short date to the results file. A failed append
 * only raises a message box.
 */
#include "exam/save_exam_result.h"

#include "app/app.h"
#include "exam/exam_run.h"
#include "exam/marking.h"
#include "exam/results_file.h"

void SaveExamResult(App& app) {
    const ExamState& exam = app.module1;
    // The one string goes to both the label and the file, so both use the locale's decimal
    // separator.
    const std::string mark = markText(exam, app.locale.decimalSeparator());
    app.forms.get<startExamen>().lblMark.setCaption(QString::fromStdString(mark));
    const ResultsFileStatus saved =
        AppendExamResult(app.workingFolder / kResultsFileName, exam.PupilName, mark, exam.ExamLevel,
                         app.locale.todayShortDate(), app.codePage);
    if (!saved.ok()) {
        app.dialogs.msgBox(QStringLiteral("The result of this exam could not be saved.\n") +
                           QString::fromStdString(saved.error));
    }
}
