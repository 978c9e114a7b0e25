// Form1: the Tests screen, where the child types the products of three examples and checks them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

class Form1 : public Form {
  public:
    explicit Form1(App& app);

    Label Label1;
    Image Image1;
    Label Label2;
    Shape Shape1;
    Shape Shape2;
    TextBox Text1;
    Image Image4;
    Label Label7;
    Label Label3;
    Image Image2;
    Label Label4;
    Shape Shape4;
    Shape Shape3;
    TextBox Text2;
    Image Image5;
    Label Label8;
    Label Label5;
    Image Image3;
    Label Label6;
    Shape Shape6;
    Shape Shape5;
    TextBox Text3;
    Image Image6;
    Label Label9;
    Line Line1;
    Line Line2;
    Shape Shape7;
    Label Label10;
    Shape Command1;
    Label Label11;

    // Check while answers are typed, Next after a Check; the caption of Label11 is the phase.
    void CheckOrNext();

  protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;

  private:
    // One row of the screen: its factors, its answer and its marks.
    struct Row {
        Label& first;
        Label& second;
        TextBox& answer;
        Image& tick;
        Label& product;
    };

    void Text1_GotFocus();
    void Text2_GotFocus();
    void Text3_GotFocus();
    void Label11_Click();
    void Label10_Click();

    void styleControls();
    void nameAnswerBoxes();
    void setTabOrder();
    void connectHandlers();
    void check();
    void next();
    void fillExamples(bool distinct);
    void setOuterWidth(int twips);
    void clearUnlocked(TextBox& box);
    void focusNextAnswer();
    std::int16_t productOf(const Row& row) const;
    std::optional<std::int16_t> answerOf(const Row& row) const;
    void markRow(const Row& row, std::int16_t right);
    void announceMarks();
    void announceExamples();

    App& app_;
    LabelButtons buttons_;
    std::array<Row, 3> rows_;
    std::int16_t RowRight1 = 0;
    std::int16_t RowRight2 = 0;
    std::int16_t RowRight3 = 0;
};
