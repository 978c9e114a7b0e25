// Options: the settings screen, whose controls also hold the live settings of the program.
#pragma once

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

class Options : public Form {
  public:
    explicit Options(App& app);

    Frame Frame1;
    Label Label1;
    // Read-only. It shows the seconds HScroll1 sets (1 to 10), and GatherSettings reads it back as
    // LearnTime.
    TextBox Text3;
    HScrollBar HScroll1;
    Frame Frame2;
    OptionButton Option1;
    OptionButton Option2;
    Label Label4;
    // Read-only figure box, fed by HScroll2 (2 to 9). It, Label4 and HScroll2 are enabled only
    // while Option2 is chosen.
    TextBox Text1;
    HScrollBar HScroll2;
    CheckBox Check1;
    Frame Frame3;
    Label Label3;
    // The only typed box, at most three characters. Text2_Change keeps it in step with HScroll3,
    // and SaveSettings refuses anything but a number from 0 to 500.
    TextBox Text2;
    HScrollBar HScroll3;
    Label Label6;
    Frame Frame4;
    CheckBox Check2;
    Shape Shape4;
    Label Label2;
    Shape Shape1;
    Label Label5;

  protected:
    void Form_Load() override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;

  private:
    void HScroll1_Change();
    void HScroll2_Change();
    void HScroll3_Change();
    void HScroll1_GotFocus();
    void HScroll2_GotFocus();
    void HScroll3_GotFocus();
    void Option1_Click();
    void Option2_Click();
    void Text2_Change();
    void Label2_Click();
    void Label5_Click();

    void styleControls();
    void connectHandlers();
    void setTabOrder();
    void nameBoxesByTheirLabels();
    void describeSettings();
    void enableFigure(bool on);
    void refuseExamMinimum();

    // LoadSettings and SaveSettings reach the registry, the dialogs and Module1 through this.
    App& app_;
    LabelButtons buttons_;
};
