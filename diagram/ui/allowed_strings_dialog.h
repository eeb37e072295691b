// The strings a Diagram drop-down offers for a string variable, typed one a
// line.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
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
  // "Read strings from file:" and the file's name.
  QCheckBox* CB1;
  QLineEdit* FileNameEdit;
  // The open-file dialog, starting at a name; false when cancelled.
  std::function<bool(std::string& name)> OpenDialog1;

  // Opens with the box checked, the name and the file's lines.
  void SetFile(const std::string& name);
  bool ReadFromFile() const;
  std::string FileName() const;

  void FormActivate();
  void CB1Click();
  void FileNameEditEnter();

  // The caption names the variable (at most 58 characters of it).
  void SetVariableName(const std::string& name);
  void SetChoices(const std::vector<std::string>& entries);
  // The non-empty lines, each at most 255 characters, in order.
  std::vector<std::string> Choices() const;

  // The smallest size the dialog may take at a screen's dots per inch.
  static QSize MinimumSizeAt(int dotsPerInch);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCanResize();
  // The memo shows the file's lines, all of them, as the drop-down will.
  void FillFromFile(const std::string& name);
  int Scaled(int pixels) const;
};

}  // namespace kyv
