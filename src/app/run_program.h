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

// Where the lock has no folder of the user's alone (why in problem): says so, on stderr and in
// a message box, since a start from the desktop has nowhere else to say it; the start goes on.
void startsWithoutTheCheck(const QString& problem, Dialogs& dialogs);

// What that message box says, %1 the problem.
inline const QString kNoCheckText = QStringLiteral(
    "Pelorin cannot make sure that it runs only once: %1.\n\n"
    "It starts anyway. Do not start it again while it runs, or the results of one of the two "
    "may be lost.");

// What the box of a start whose knock goes unanswered says.
inline const QString kNoAnswerText = QStringLiteral(
    "Pelorin is already running, but it did not answer.\n\n"
    "Look for its window on the taskbar. If it does not respond, close it and start Pelorin "
    "again.");
