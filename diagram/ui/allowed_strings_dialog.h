#pragma once
// The strings a Diagram drop-down offers for a string variable, typed one a
// line.

#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace kyv {

class TGetDiagramStrings : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxText = 254;

  explicit TGetDiagramStrings(QWidget* parent = nullptr);

  QPlainTextEdit* theChoices;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // The caption names the variable (at most 58 characters of it).
  void SetVariableName(const std::string& name);
  void SetChoices(const std::vector<std::string>& entries);
  // The non-empty lines, each at most 255 characters, in order.
  std::vector<std::string> Choices() const;

  // The smallest size the dialog may take at a screen's dots per inch.
  static QSize MinimumSizeAt(int dotsPerInch);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCanResize();
  int Scaled(int pixels) const;
};

}  // namespace kyv
