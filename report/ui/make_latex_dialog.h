// The Create LaTeX/PDF Report dialog: what goes into the report and how it
// looks, kept between runs in "KYV_TEX.ini"; Create writes the report,
// compiles it with pdflatex and opens the PDF.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <string>
#include <vector>

#include "report/latex_settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kyv {

// A group box that toggles on a click anywhere on it; its caption carries
// the state between brackets.
class TCheckGroup : public QGroupBox {
  Q_OBJECT
 public:
  explicit TCheckGroup(QWidget* parent = nullptr) : QGroupBox(parent) {}
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A caption that switches between "in" and "cm" when clicked.
class TUnitPanel : public QLabel {
  Q_OBJECT
 public:
  explicit TUnitPanel(QWidget* parent = nullptr);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TMakeLatexDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMakeLatexDlg(QWidget* parent = nullptr);

  QLineEdit* LatexFNE;
  QPushButton* Browse;
  QLineEdit* TitleE;
  TCheckGroup* DiagramBox;
  QLineEdit* DiagramWidthE;
  TUnitPanel* inCmPDiag;
  TCheckGroup* EquationsBox;
  QCheckBox* LineNumbersCB;
  QCheckBox* NoMultipleCB;
  QCheckBox* CommentsSeparateCB;
  QRadioButton* LeftJB;
  QRadioButton* CenterJB;
  TCheckGroup* SolutionBox;
  QSpinBox* NSolnCols;
  TCheckGroup* ArraysBox;
  QSpinBox* NArrayCols;
  TCheckGroup* ParTableBox;
  QSpinBox* NParTableCols;
  TCheckGroup* IntegralTableBox;
  QSpinBox* NIntegralCols;
  TCheckGroup* LookupTableBox;
  QSpinBox* NLookupCols;
  TCheckGroup* PlotsBox;
  QLineEdit* PlotWidthE;
  TUnitPanel* incmPPlot;
  QSpinBox* FontSizeV;
  QSpinBox* JPGQual;
  QCheckBox* PageNoCB;
  QCheckBox* ColorCB;
  QLineEdit* TextWidthE;
  QLineEdit* TextHeightE;
  QLineEdit* LeftMarginE;
  QLineEdit* TopMarginE;
  TUnitPanel* incmP;
  QCheckBox* doPDFCB;
  QCheckBox* ShowPDFCB;
  QCheckBox* DeleteTEXCB;
  QPushButton* ConfigureB;
  QPushButton* CreateB;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  bool IncludeEquations = true;
  bool IncludeArrays = false;
  bool IncludeDiagram = false;
  bool IncludeIntegralTables = false;
  int32_t SolutionWindowCount = 0;
  std::string ReportFileName;
  std::string PdfFileName;
  std::string PdfLatexPath = "pdflatex";
  bool NumberLines = true;
  bool OneEquationPerLine = true;
  bool ColorOutput = false;
  std::vector<std::string> SettingsLines;
  std::vector<std::string> PictureFiles;

  // The Equations window's text, which the command hands over.
  std::string EquationText;

  void FormActivate();
  void CreateBClick();
  void CancelBtnClick();
  void DiagramBoxClick();
  void EquationsBoxClick();
  void SolutionBoxClick();
  void ArraysBoxClick();
  void ParTableBoxClick(int32_t kind);
  void IntegralTableBoxClick();
  void PlotsBoxClick();
  void TableCaption(int32_t kind);
  void incmPClick();
  void inCmPDiagClick(TUnitPanel* panel);
  void doPDFCBClick();
  void BrowseClick();
  void ConfigureBClick();

  // The dialog's choices as the writer and the settings file take them.
  TLatexDialogSettings Settings() const;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the window's close box cancel as the Cancel button does.
  void reject() override;

 private:
  void ApplySettings(const TLatexDialogSettings& s);
  void SetMarker(TCheckGroup* box, const std::string& caption);
  void PlotsCaption();
  bool activated_ = false;
};

}  // namespace kyv
