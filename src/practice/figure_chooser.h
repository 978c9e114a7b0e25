// frmNumber: the figure chooser, a ring of discs 2 to 9 around the All table disc.
#pragma once

#include <array>
#include <memory>

#include "forms/controls.h"

class App;

class frmNumber : public Form {
  public:
    explicit frmNumber(App& app);
    ~frmNumber() override;

    Label Label1;
    Image Image10;
    // The control array Image1(2) to Image1(9); the index is the figure the disc stands for.
    Image& Image1(int index);

  protected:
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseMove(int button, int shift, float x, float y) override;
    void Form_QueryUnload(bool& cancel) override;

  private:
    void Image1_MouseMove(int index, int button, int shift, float x, float y);
    void Image1_MouseDown(int index, int button, int shift, float x, float y);
    void Image10_MouseMove(int button, int shift, float x, float y);
    void Image10_MouseDown(int button, int shift, float x, float y);

    void buildDiscs();
    void connectHandlers();
    bool insideSmallDisc(float x, float y) const;
    bool insideBigDisc(float x, float y) const;
    void pointAt(bool onDisc);
    void choose(std::uint8_t figure);

    App& app_;
    std::array<std::unique_ptr<Image>, 8> image1_;
    int smallRadius_ = 0;
    int bigRadius_ = 0;
    bool FigureChosen = false;
};
