// The Add New Constant dialog of the Constants dialog, with its conversion
// between SI and English values.

#include "solver/ui/new_constant_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/errors.h"
#include "core/message_ids.h"
#include "core/number_format.h"
#include "core/text_helpers.h"
#include "core/text_letters.h"
#include "platform/qt/qt_text.h"
#include "platform/user_interface.h"
#include "solver/units.h"

namespace kyv {

namespace {

constexpr int kHelpNewConstant = 307;

// The edits accept longer text than this; OKBtnClick cuts to these lengths when it fills the
// record.
constexpr std::size_t kFieldRoom = 30;
constexpr std::size_t kDescriptionRoom = 255;

std::string Trimmed(const QLineEdit* edit) {
  std::string text = FromQString(edit->text());
  TrimShortStr(text);
  return text;
}

// For a text of blanks only, the search returns npos; the minimum turns that into the full length,
// so the result is empty. Trailing blanks stay, so "R# " later fails the test for a final "#".
std::string WithoutLeadingBlanks(std::string text) {
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// The value of the other unit system as the dialog writes it: 1.985875E+00.
std::string ConvertedText(Extended value) {
  return FormatNumber(PackDisplayFormat(kStyleExponential, 6), value);
}

}  // namespace

TNewConstDlg::TNewConstDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Add New Constant");
  NameE = new QLineEdit(this);
  DescriptE = new QLineEdit(this);
  SIValueE = new QLineEdit(this);
  SIUnitsE = new QLineEdit(this);
  EngValueE = new QLineEdit(this);
  EngUnitsE = new QLineEdit(this);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  ConvertBtn = new QPushButton("Convert", this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Name", this), 0, 0);
  grid->addWidget(NameE, 0, 1);
  grid->addWidget(new QLabel("Description", this), 1, 0);
  grid->addWidget(DescriptE, 1, 1, 1, 2);
  grid->addWidget(new QLabel("Value", this), 2, 1);
  grid->addWidget(new QLabel("Units", this), 2, 2);
  grid->addWidget(new QLabel("SI", this), 3, 0);
  grid->addWidget(SIValueE, 3, 1);
  grid->addWidget(SIUnitsE, 3, 2);
  grid->addWidget(new QLabel("Eng", this), 4, 0);
  grid->addWidget(EngValueE, 4, 1);
  grid->addWidget(EngUnitsE, 4, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(ConvertBtn);
  buttons->addWidget(CancelBtn);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  resize(420, 200);

  connect(SIValueE, &QLineEdit::textChanged, this, [this] { SIValueEChange(); });
  connect(EngValueE, &QLineEdit::textChanged, this, [this] { EngValueEChange(); });
  connect(ConvertBtn, &QPushButton::clicked, this, [this] { ConvertBtnClick(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewConstDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Resetting then would zero the lengths while the edits still hold text.
  if (!event->spontaneous()) FormActivate();
}

// The lengths are set to zero, not read from the edits, which relies on both value edits being
// empty when the dialog is first shown.
void TNewConstDlg::FormActivate() {
  HelpContext = kHelpNewConstant;
  siLength_ = 0;
  engLength_ = 0;
  ConvertBtn->setEnabled(false);
}

void TNewConstDlg::EnableConvert() {
  // Exactly one value must be present: lengths 8 and 0 enable the button, 8 and 5 or 0 and 0
  // disable it.
  ConvertBtn->setEnabled((siLength_ == 0) != (engLength_ == 0));
}

void TNewConstDlg::SIValueEChange() {
  siLength_ = static_cast<int>(Trimmed(SIValueE).size());
  EnableConvert();
}

void TNewConstDlg::EngValueEChange() {
  engLength_ = static_cast<int>(Trimmed(EngValueE).size());
  EnableConvert();
}

void TNewConstDlg::RefuseField(QLineEdit* edit) {
  edit->selectAll();
  edit->setFocus(Qt::OtherFocusReason);
  // The focus is handed back once a focus change under way has finished.
  QTimer::singleShot(0, edit, [edit] {
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
  });
}

void TNewConstDlg::ApplyConvert() {
  // Both callers take a positive CalcErrorCode as a refusal, so an error left from earlier must
  // not survive into this run.
  ClearError();
  siValueText_ = Trimmed(SIValueE);
  engValueText_ = Trimmed(EngValueE);
  siUnits_ = Trimmed(SIUnitsE);
  engUnits_ = Trimmed(EngUnitsE);

  // An empty text is accepted and leaves EmptyValue, which marks the value as missing.
  auto readValue = [this](const std::string& text, QLineEdit* edit, Extended& value) {
    value = EmptyValue;
    if (text.empty()) return true;
    bool ok = false;
    value = StrToValue(text, ok);
    if (ok) return true;
    Err.MessageArgs[0] = CutToCharacters(text, kArgumentLength);
    ShowMessageBox(GetMessageText(kErrInterpret), 4, true);
    RefuseField(edit);
    Err.CalcErrorCode = kErrComposed;
    return false;
  };
  // The English text is not read once the SI text is refused, so the user gets one message at a
  // time.
  if (!readValue(siValueText_, SIValueE, siValue_) ||
      !readValue(engValueText_, EngValueE, engValue_))
    return;

  // Units must be given on both sides or on neither; this is checked even when no value was
  // entered.
  if (siUnits_.empty() != engUnits_.empty()) {
    SetError(kErrUnitsMissing, siUnits_.empty() ? "SI" : "English");
    ShowMessageBox(GetMessageText(kErrUnitsMissing), 4, true);
    return;
  }

  const bool siGiven = !siValueText_.empty();
  const bool engGiven = !engValueText_.empty();
  // No error is set here, so OK goes on and stores both values as EmptyValue.
  if (!siGiven && !engGiven) return;
  std::string factorText;
  factor_ = 1;
  // The factor runs from the given value to the missing one. With both given it runs from English
  // to SI, as the comparison below needs.
  if (siGiven && !engGiven)
    ConvertUnits(siUnits_, engUnits_, factor_, factorText);
  else
    ConvertUnits(engUnits_, siUnits_, factor_, factorText);
  if (Err.CalcErrorCode > 0) {
    ShowMessageBox(GetMessageText(Err.CalcErrorCode), 4, true);
    return;
  }
  if (siGiven && !engGiven) {
    engValue_ = siValue_ * factor_;
    engValueText_ = ConvertedText(engValue_);
  } else if (engGiven && !siGiven) {
    siValue_ = engValue_ * factor_;
    siValueText_ = ConvertedText(siValue_);
  } else if (std::fabs(siValue_ - engValue_ * factor_) > std::fabs(0.001L * siValue_)) {
    // Asked when the values differ by more than 0.1 % of the SI value: for SI 1000, a converted
    // 1000.5 passes and 1002 asks. With SI 0 the tolerance is 0. Yes keeps both texts as typed;
    // any other answer keeps the dialog open.
    if (ShowMessageBox(GetMessageText(kMsgInconsistentValues), 6, false) != platform::mrYes)
      Err.CalcErrorCode = kErrComposed;
  }
}

void TNewConstDlg::ConvertBtnClick() {
  ApplyConvert();
  if (Err.CalcErrorCode > 0) return;
  // Setting the texts fires textChanged, so once both edits are filled the Convert button disables
  // itself.
  SIValueE->setText(ToQString(siValueText_));
  EngValueE->setText(ToQString(engValueText_));
}

void TNewConstDlg::OKBtnClick() {
  const std::string name = WithoutLeadingBlanks(FromQString(NameE->text()));
  // This return also protects name[0] and name.back() below, which need at least one character.
  if (name.empty()) {
    NameE->setFocus(Qt::OtherFocusReason);
    return;
  }
  // "r#" passes through its upper-case form, while "2r#" and a lone "#" are refused.
  const char first = UpperChar(name[0]);
  if (name.back() != '#' || first < 'A' || first > 'Z') {
    ShowMessageBox(GetMessageText(kErrConstantName), 4, false);
    RefuseField(NameE);
    return;
  }
  for (const TConstantRecord& c : ConstantList) {
    if (SameText(c.Name, name)) {
      ShowMessageBox(GetMessageText(kErrNameInUse), 4, false);
      RefuseField(NameE);
      return;
    }
  }
  // Converting again here picks up edits made since the last Convert and fills a missing value if
  // Convert was never pressed.
  ApplyConvert();
  if (Err.CalcErrorCode > 0) return;

  NewConstant = TConstantRecord{};
  NewConstant.Name = CutText(name, kFieldRoom);
  NewConstant.Description = CutText(FromQString(DescriptE->text()), kDescriptionRoom);
  NewConstant.SIValueText = CutText(siValueText_, kFieldRoom);
  NewConstant.EnglishValueText = CutText(engValueText_, kFieldRoom);
  NewConstant.SIValue = siValue_;
  NewConstant.EnglishValue = engValue_;
  NewConstant.SIUnits = CutText(siUnits_, kFieldRoom);
  NewConstant.EnglishUnits = CutText(engUnits_, kFieldRoom);
  accept();
}

// The caller's record is left untouched unless the dialog was accepted.
bool RunNewConstantDialog(TConstantRecord& record) {
  TNewConstDlg dlg(QApplication::activeModalWidget());
  if (dlg.exec() != QDialog::Accepted) return false;
  record = dlg.NewConstant;
  return true;
}

}  // namespace kyv
