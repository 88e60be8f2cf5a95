#pragma once
// The confirmation box (caption "Confirm", "&Yes" default, "&No" also on Esc) and
// the warning box (caption "Warning", OK).

#include <string>

#include "ui/ModalResult.h"

class QWidget;

namespace vel {

// kModalYes only when Yes was chosen; every other way of closing the box is kModalNo.
int ConfirmBox(const std::string& question, QWidget* parent = nullptr);

void WarningBox(const std::string& message, QWidget* parent = nullptr);

}  // namespace vel
