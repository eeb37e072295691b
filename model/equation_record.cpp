#include "model/equation_record.h"

#include "model/compile_state.h"

namespace kyv {

constinit const TEquationExtras NoEquationExtras{};

TEquationRecord::~TEquationRecord() {
  // Free the rest of the chain here, one record at a time, so that a long
  // chain does not recurse once per record.
  while (Next) Next = std::move(Next->Next);
}

void DisposeEquation(EquationPtr& head) {
  if (!head) return;
  if (Compile.CurrentEquation == head.get()) Compile.CurrentEquation = nullptr;
  EquationPtr record = std::move(head);
  head = std::move(record->Next);
}

void DisposeEquationAttachment(TEquationRecord& equation) {
  if (TEquationExtras* extras = equation.ExistingExtras()) extras->Attachment.reset();
}

}  // namespace kyv
