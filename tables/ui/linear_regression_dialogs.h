// The Linear Regression dialog, its equation picture and the statistics
// dialog. The fit itself is tables/linear_regression.h; these windows pick
// the table, the columns and the form, and show what the engine computed.
#pragma once

#include <QDialog>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tables/linear_regression.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace kyv {

// The equation drawn term by term; each term's rectangle answers a click.
class TRegressionEquationView : public QWidget {
  Q_OBJECT
 public:
  explicit TRegressionEquationView(QWidget* parent = nullptr);
  // Lays the text out in the given width and repaints.
  void SetEquation(const std::string& text, bool fitted, const std::array<uint8_t, 42>& excluded,
                   int32_t width);
  void Clear();
  void SetSelected(int32_t term);
  std::array<QRect, kRegressionMaxTerms> TermRects;
  int32_t TermCount = 0;
  std::function<void(QPoint)> Clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::string text_;
  bool fitted_ = false;
  std::array<uint8_t, kRegressionMaxTerms> excluded_{};
  int32_t selected_ = -1;
  bool empty_ = true;
  // Draws (or only measures, with painter null) and fills TermRects.
  int32_t Layout(class QPainter* painter, int32_t width);
};

class TLinearRegressionDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLinearRegressionDlg(QWidget* parent = nullptr);

  QComboBox* WhichTableBox;
  QComboBox* TableIDBox;
  QListWidget* ListBox1;
  QListWidget* ListBox2;
  QSpinBox* SpinDIG;
  QCheckBox* CrossTermsBox;
  QSpinBox* SpinFirst;
  QSpinBox* SpinLast;
  QScrollArea* ScrollBox;
  TRegressionEquationView* Image;
  QPushButton* ExcludeBtn;
  QPushButton* OKBtn;
  QPushButton* StatsBtn;
  QPushButton* Cancel;

  TRegression Reg;
  int32_t TableKind = 0;
  int32_t RowOffset = 0;
  int32_t LowRow = 1;
  int32_t HighRow = 1;
  int32_t SelectedTerm = -1;
  std::string EquationText;
  std::vector<std::string> Names;
  std::array<int32_t, 4> RememberedTab{};

  void FormActivate();
  void WhichTableBoxChange();
  void TableIDBoxChange();
  void ListBox1Click();
  void ListBox2Click();
  void OrderChange();
  void CrossTermsBoxClick();
  void ImageMouseDown(QPoint p);
  void ExcludeBtnClick();
  void OKBtnClick();
  void StatsBtnClick();
  void MakeEqn(bool fitted);
  void DrawEqn();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool started_ = false;
  bool filling_ = false;
  void TableIDFill();
  void SetLists();
  void SetRows();
  void ShowFitState(bool fitted);
};

class TLinRegressStatsDlg : public QDialog {
  Q_OBJECT
 public:
  TLinRegressStatsDlg(const TRegression& reg, QWidget* parent = nullptr);
  QLabel* NoPts;
  QLabel* rms;
  QLabel* bias;
  QLabel* R2;
  QTableWidget* Grid;
  QCheckBox* Clipbox;
  QPushButton* OKBtn;
  TRegressionStatsText Text;
  void OKBtnClick();
};

// Tables > Linear Regression: the dialog for one use.
void LinearRegressionCommand(QWidget* owner);

}  // namespace kyv
