// frmExamen: the exam menu, leading to the exam setup, the results screen or back to the menu.
#pragma once

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

class frmExamen : public Form {
  public:
    explicit frmExamen(App& app);

    Label Label1;
    Line Line1;
    Label Label5;
    Shape Shape3;
    Label Label3;
    Shape Shape2;
    Label Label4;
    Shape Shape1;
    Label Label2;

  protected:
    void Form_Load() override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;

  private:
    void Label3_Click();
    void Label4_Click();
    void Label2_Click();

    void styleControls();
    void connectHandlers();
    void openExamSetup();
    void openResults();
    void backToMenu();

    App& app_;
    LabelButtons buttons_;
};
