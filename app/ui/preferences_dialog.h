// The Preferences dialog: edits the current preferences (Options); Store
// also makes them the stored defaults and rewrites the defaults file. The
// dialog holds no calculation: it reads and writes the engine's records.
#pragma once

#include <QDialog>
#include <functional>

#include "core/options.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace kyv {


// Two small arrow buttons that step a value up or down.
class TSpinButton : public QWidget {
 public:
  explicit TSpinButton(QWidget* parent = nullptr);
  QToolButton* Up;
  QToolButton* Down;
};

// A box that paints what its owner says.
class TPaintBox : public QWidget {
 public:
  explicit TPaintBox(QWidget* parent = nullptr);
  std::function<void(QPainter&)> OnPaint;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class TPreferencesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPreferencesDlg(QWidget* parent = nullptr);
  ~TPreferencesDlg() override;

  // Help topics of the dialog and of the page shown.
  int HelpContext = 0;
  int PageHelpContext = 0;

  QTabBar* TabSet;
  QStackedWidget* Notebook;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QPushButton* Store;

  // Options page.
  QCheckBox* AutosaveCB;
  QLineEdit* MinuteEd;
  QCheckBox* SpeedbarCB;
  QCheckBox* AllowEqualCB;
  QCheckBox* LocalValuesCB;
  QCheckBox* HideSolutionCB;
  QCheckBox* SumRowCB;
  QCheckBox* ArraysWindowCB;
  QCheckBox* WarningsCB;
  QCheckBox* CheckUnitsCB;
  QCheckBox* RecentFilesCB;
  // General page.
  QComboBox* EnteredTableStyleBox;
  QComboBox* CalculatedTableStyleBox;
  QComboBox* EnteredTableColorBox;
  QComboBox* CalculatedTableColorBox;
  QComboBox* DisplayFontBox;
  QComboBox* DisplaySizeBox;
  QCheckBox* SubscriptsCB;
  // Equations page.
  QComboBox* CommentColorBox1;
  QComboBox* CommentColorBox2;
  QComboBox* CommentStyleBox1;
  QComboBox* CommentStyleBox2;
  QCheckBox* WordwrapB;
  QCheckBox* LineBreakCB;
  QComboBox* FunctionCaseBox;
  QComboBox* KeywordCaseBox;
  QCheckBox* UniformCaseCB;
  QLineEdit* TabWidthEdit;
  TSpinButton* TabWidthSpin;
  QLabel* TabWidthUnits;
  // The width being edited, screen pixels x 100 (the spin button's tag).
  int32_t TabWidthTag = 0;
  // Printer page.
  QComboBox* PrinterFontBox;
  QComboBox* PrinterSizeBox;
  QComboBox* LineSpacingBox;
  QComboBox* PrintCommentStyleBox1;
  QComboBox* PrintCommentStyleBox2;
  QComboBox* PrintEnteredTableBox;
  QComboBox* PrintCalculatedTableBox;
  QCheckBox* IndentCB;
  // Plots page.
  QLineEdit* PWidth;
  QLineEdit* PHeight;
  QLabel* WidthUnits;
  QLabel* HeightUnits;
  TSpinButton* SpinWidth;
  TSpinButton* SpinHeight;
  QComboBox* PlotFontBox;
  QLineEdit* PlotFontSize;
  TSpinButton* SpinSize;
  QCheckBox* BoldCB;
  QCheckBox* ItalicCB;
  QCheckBox* GridlinesCB;
  QRadioButton* ThinRB;
  QRadioButton* ThickRB;
  TPaintBox* PaintMajor;
  TSpinButton* SpinMajor;
  TPaintBox* PaintMinor;
  TSpinButton* SpinMinor;
  QCheckBox* CopyColorCB;
  QRadioButton* PictureRB;
  QRadioButton* BitmapRB;
  QRadioButton* BothRB;
  TPaintBox* PaintResolution;
  TSpinButton* SpinResolution;
  // Complex page.
  QCheckBox* ComplexCB;
  QRadioButton* iRB;
  QRadioButton* jRB;
  // Directories page.
  QLineEdit* DefaultFolderEd;
  QLineEdit* UserLibFolderEd;
  QLineEdit* MacroFolderEd;
  QPushButton* Browse1;
  QPushButton* Browse2;
  QPushButton* Browse3;

  void FormCreate();
  void FormActivate();
  void TabSetClick();
  void OKBtnClick();
  void StoreClick();
  void WordwrapBClick();
  void DisplayTabWidth();
  void TabWidthSpinUpClick();
  void TabWidthSpinDownClick();
  void TabWidthEditChange();
  void SpinWidthUpClick();
  void SpinWidthDownClick();
  void SpinHeightUpClick();
  void SpinHeightDownClick();
  void UpdateSize();
  void PWidthExit();
  void PHeightExit();
  void SpinSizeUpClick();
  void SpinSizeDownClick();
  void PlotFontSizeExit();
  void SpinMajorUpClick();
  void SpinMajorDownClick();
  void SpinMinorUpClick();
  void SpinMinorDownClick();
  void SpinResolutionUpClick();
  void SpinResolutionDownClick();
  void PaintMajorPaint(QPainter& painter);
  void PaintMinorPaint(QPainter& painter);
  void PaintResolutionPaint(QPainter& painter);
  void CommentColorBox1DrawItem(QPainter& painter, const QRect& rect, int index);
  void CalculatedTableColorBoxDrawItem(QPainter& painter, const QRect& rect, int index);
  void Browse1Click();
  void Browse2Click();
  void Browse3Click();
  void MinuteEdExit();
  void FormDestroy();

  // The last OK or Store changed a preference, the unit system or a folder.
  bool Changed() const { return changed_; }

  // The values being edited, as they will be stored.
  int16_t PlotWidthValue() const { return width_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildOptionsPage();
  QWidget* BuildGeneralPage();
  QWidget* BuildEquationsPage();
  QWidget* BuildPrinterPage();
  QWidget* BuildPlotsPage();
  QWidget* BuildComplexPage();
  QWidget* BuildDirectoriesPage();
  void FillColorBox(QComboBox* box, bool commentColors);
  // Reads a plot size edit; false after refusing it (beep, text selected, focus kept).
  bool ReadPlotSize(QLineEdit* edit, int16_t& value);
  bool ReadPlotFontSize();
  void Refuse(QLineEdit* edit);
  // Takes the controls into Options; false when an edit was refused.
  bool ApplyToOptions();
  void BrowseFolder(QLineEdit* edit, const char* title);

  TOptions copy_;
  bool changed_ = false;
  // The user stepped or typed the tab width since activation.
  bool tabWidthEdited_ = false;
  int16_t width_ = 0;
  int16_t height_ = 0;
  int16_t fontSize_ = 10;
  int16_t major_ = 0;
  int16_t minor_ = 0;
  int16_t resolution_ = 0;
};

}  // namespace kyv
