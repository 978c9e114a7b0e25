// SaveExamResult: works out the mark of the finished exam, shows it and keeps the result.
#pragma once

class App;

// Writes the mark into the exam run's lblMark and appends the result to the results file in the
// working folder. A result that cannot be kept is reported in a message box; the mark stays.
void SaveExamResult(App& app);
