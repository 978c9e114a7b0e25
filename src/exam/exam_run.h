// startExamen: the exam run, the tasks one after another and the result view with the mark.
#pragma once

#include <array>
#include <cstdint>

#include "forms/controls.h"
#include "forms/label_buttons.h"

class App;

class startExamen : public Form {
  public:
    explicit startExamen(App& app);

    Label Label7;
    Label Label8;
    Label Label9;
    Label Label1;
    Label Label2;
    Label Label3;
    Label Label4;
    Label Label5;
    Label Label6;
    Image Image1;
    Image Image2;
    Image Image3;
    Shape Shape1;
    Shape Shape2;
    Shape Shape3;
    Shape Shape4;
    Shape Shape5;
    Shape Shape6;
    TextBox Text1;
    TextBox Text2;
    TextBox Text3;
    Line Line1;
    Line Line2;
    Shape Shape7;
    Label Label10;
    Shape shape8;
    Label Label11;
    Label Label12;
    Label Label13;
    Label Label14;
    Label lblMark;
    Label Label16;
    Shape Shape9;
    Label Label15;

  protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_MouseDown(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;

  private:
    void Label11_Click();
    void Label10_Click();
    void Label15_Click();
    void Text1_GotFocus();
    void Text2_GotFocus();
    void Text3_GotFocus();

    void styleControls();
    void nameUncaptionedControls();
    void nameAnswerBoxes();
    void announceTask();
    void connectHandlers();
    bool tasksOnShow() const;
    LabelButtons& visibleButtons();
    void showCounter();
    void drawFirstTask();
    void drawNextTask();
    void recordAnswers(const std::array<std::int16_t, 3>& given);
    void showResultView();
    void backToMenu();

    App& app_;
    // Up to ExamLevel + 1, so it outgrows the level's own range only by one.
    std::int16_t TaskNumber = 1;
    // Only a visible hot area counts: the tasks show the first two, the result view the last.
    LabelButtons taskButtons_;
    LabelButtons resultButtons_;
};
