// Form2: the Education screen, which reveals the products of three examples at a set pace.
#pragma once

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

class Form2 : public Form {
  public:
    // Keeps the App by reference in app_, so the App must outlive this form.
    explicit Form2(App& app);

    Label Label1;
    Image Image1;
    Label Label2;
    Shape Shape1;
    Shape Shape2;
    Label Label7;
    Label Label3;
    Image Image2;
    Label Label4;
    Shape Shape4;
    Shape Shape3;
    Label Label8;
    Label Label5;
    Image Image3;
    Label Label6;
    Shape Shape6;
    Shape Shape5;
    Label Label9;
    Line Line1;
    Line Line2;
    Label Label12;
    Shape Shape7;
    Label Label10;
    Shape Shape8;
    Label Label11;
    // Four timers, each with its own handler, Timer1_Timer to Timer4_Timer, declared below.
    Timer Timer1;
    Timer Timer2;
    Timer Timer3;
    Timer Timer4;

  protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;
    void Form_Unload() override;

  private:
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    // Click handlers for the caption labels of the two drawn buttons, Label11 and Label10.
    void Label11_Click();
    void Label10_Click();

    void styleControls();
    void connectHandlers();
    void togglePause();
    void fillExamples();
    void nameFirstExample();
    // Reads the two factor labels through const references and changes only product, whose caption
    // takes the result.
    void revealProduct(Label& product, const Label& first, const Label& second);

    App& app_;
    // The same LabelButtons helper the Tests screen uses to make its drawn shapes act as buttons.
    LabelButtons buttons_;
};
