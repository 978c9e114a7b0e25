// One run of the program from its command line to its end, as main runs it.
#pragma once

#include <QString>
#include <functional>

class Dialogs;
class Form5;
class SingleInstance;

// The exit status. beforeShow, if given, sees the main menu just before it is first shown (the
// start-up benchmark watches its first paint from there).
int runProgram(int argc, char** argv, const std::function<void(Form5&)>& beforeShow = {});

// Takes the lock that makes this start the only copy running: true when it now holds it. False
// when a running copy holds it, which is asked to come forward, and this start is to end; when
// that copy does not answer, the user is told so in a message box, not only on stderr. The
// wait is long enough for a copy busy on a loaded machine (as at logon) to answer.
bool startsAsOnlyCopy(SingleInstance& instance, Dialogs& dialogs, int knockTimeoutMs = 3000);

// What that message box says.
inline const QString kNoAnswerText = QStringLiteral(
    "Pelorin is already running, but it did not answer.\n\n"
    "Look for its window on the taskbar. If it does not respond, close it and start Pelorin "
    "again.");
