// Message boxes for tests: every box is recorded; each must have been expected, with its answer.
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dialogs.h"

struct ShownBox {
    QString text;
    MsgButtons buttons;
    MsgIcon icon;
    QString title;  // as shown: an empty title shows the application title
};

class ScriptedDialogs final : public Dialogs {
  public:
    // The next box must show this text; it is answered with the given button.
    void expect(const QString& text, MsgResult answer = MsgResult::Ok) {
        expected_.push_back({text, answer});
    }

    MsgResult msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& title) override {
        shown_.push_back({text, buttons, icon, title.isEmpty() ? kApplicationTitle : title});
        if (expected_.empty()) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
            return buttons == MsgButtons::OkCancel ? MsgResult::Cancel : MsgResult::Ok;
        }
        const Expected next = expected_.front();
        expected_.pop_front();
        EXPECT_EQ(next.text.toStdString(), text.toStdString());
        return next.answer;
    }

    const std::vector<ShownBox>& shown() const { return shown_; }
    bool allAnswered() const { return expected_.empty(); }

  private:
    struct Expected {
        QString text;
        MsgResult answer;
    };
    std::deque<Expected> expected_;
    std::vector<ShownBox> shown_;
};
