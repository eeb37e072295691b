// The print preview (one rendered page at a time over the screen's free area, Next, Back,
// Cancel/Done and Zoom) and the print-progress box with its Abort button.
#pragma once

#include <QEventLoop>
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kyv {

// Where SetSize puts the page frame and the buttons, in screen pixels.
struct TPreviewGeometry {
  int FrameLeft = 0, FrameTop = 0, FrameWidth = 0, FrameHeight = 0;
  bool ZoomShown = true;
  // Portrait: the buttons stand in a column at ButtonLeft, from ButtonTop
  // down, ButtonStep apart. Landscape: in a row at ButtonTop.
  bool ButtonColumn = true;
  int ButtonLeft = 0, ButtonTop = 0, ButtonStep = 0;
  int NextLeft = 0, ZoomLeft = 0, CancelLeft = 0;
};

inline constexpr int kPreviewButtonWidth = 90;
inline constexpr int kPreviewButtonHeight = 27;

// The layout of the preview for a page (printer pixels) on a screen.
TPreviewGeometry PreviewGeometry(int pageWidth, int pageHeight, int screenWidth, int screenHeight,
                                 int pixelsPerInch, bool zoomed);

class TPreviewDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TPreviewDlg(QWidget* parent = nullptr);

  QPushButton* NextBtn;
  QPushButton* CancelBtn;
  QPushButton* BackBtn;
  QPushButton* ZoomBtn;
  QScrollArea* ScrollBox;
  QLabel* PageImage;
  bool Zoomed = false;
  // The page being rendered, at printer pixels.
  QImage* Page = nullptr;

  void SetSize();
  void Draw();
  // Shows the page and waits for Next, Back or Cancel; returns the answer.
  int WaitEvent();
  void NextBtnClick();
  void BackBtnClick();
  void CancelBtnClick();
  void ZoomBtnClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QEventLoop loop_;
};

// The preview of the active job, null when none.
TPreviewDlg* ActivePreview();

class TPrintProgressDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TPrintProgressDlg(QWidget* parent = nullptr);
  QPushButton* OKBtn;
  // Whether the user pressed Abort or a key since the last call.
  bool Aborted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool aborted_ = false;
};

// The progress box of the run under way (null when none): the preview hides
// it while a page waits for the user and shows it again while the next page
// is rendered, with the busy cursor.
void SetRunProgress(TPrintProgressDlg* progress);

// Makes the preview's surface for the engine (the page of the current printer).
std::unique_ptr<class TPrintSurface> CreatePreviewSurface();

}  // namespace kyv
