// Form5: the main menu, the program's start-up window and the hub of all navigation.
#pragma once

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

// Controls are public fields, declared in the order the constructor's initializer list builds
// them; Image2 and Image3 are hidden and only hold the oval's highlight and rest pictures.
class Form5 : public Form {
  public:
    explicit Form5(App& app);

    Label Label5;
    Label Label6;
    Line Line1;
    Line Line2;
    Label Label7;
    Shape Shape1;
    Label Label1;
    Shape Shape2;
    Label Label2;
    Shape Shape4;
    Label Label4;
    Shape Shape7;
    Label Label10;
    Shape Shape5;
    Label Label11;
    Image Image1;
    Image Image2;
    Image Image3;

  protected:
    void Form_Load() override;
    void Form_GotFocus() override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    // Sets cancel on every call, so closing never unloads the menu.
    void Form_QueryUnload(bool& cancel) override;

  private:
    void Image1_MouseMove(int button, int shift, float x, float y);
    void Image1_MouseDown(int button, int shift, float x, float y);
    void Label1_Click();
    void Label2_Click();
    void Label4_Click();
    void Label10_Click();
    void Label11_Click();
    void Label5_Click();
    void Label5_MouseMove(int button, int shift, float x, float y);

    void styleControls();
    void connectHandlers();
    void restHighlights();
    void openExamMenu();

    App& app_;
    // Holds the five shapes with their colours and actions, and answers the form's hover and press
    // by position.
    LabelButtons buttons_;
};
