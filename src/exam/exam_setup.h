// Form4: the exam setup, asking the pupil's name and the level before the exam run starts.
#pragma once

#include <cstdint>

#include "forms/controls.h"
#include "forms/label_buttons.h"

// Timer2 starts enabled and reveals the question, then hands over to Timer1, which types it letter
// by letter; Timer3 is enabled only once a level is accepted and then opens the exam run.
// Form_Load disables the first two when AnimationOff is 1.
class App;

class Form4 : public Form {
  public:
    explicit Form4(App& app);

    Label Label1;
    Label Label2;
    TextBox Text1;
    CommandButton Command1;
    Label Label3;
    TextBox Text2;
    HScrollBar HScroll1;
    CommandButton Command2;
    Label Label4;
    Shape Shape3;
    Label Label6;
    Label Label7;
    Timer Timer1;
    Timer Timer2;
    Timer Timer3;

  protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;

  private:
    void Timer2_Timer();
    void Timer1_Timer();
    void Command1_Click();
    void HScroll1_Change();
    void HScroll1_GotFocus();
    void Command2_Click();
    void Timer3_Timer();
    void Label6_Click();

    void styleControls();
    void nameUncaptionedControls();
    void connectHandlers();
    void showEverything();
    void refuseLevel();

    App& app_;
    // Holds only the Back area, Shape3; Form_MouseDown and Form_MouseMove pass every press and
    // move to it.
    LabelButtons buttons_;
    // Letters of the question typed so far; it runs to one past the question's length for the idle
    // tick, and Form_Load resets it to 0.
    std::uint8_t TypingPos = 0;
    // Set by Command2_Click once readLevel accepts the level; Form_QueryUnload then shows the exam
    // run instead of the exam menu.
    bool ExamStarting = false;
};
