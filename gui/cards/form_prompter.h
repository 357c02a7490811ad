// Asks for each card through its form.
#pragma once

#include <memory>

#include "core/deck/deck_run.h"

class QWidget;

namespace tarvelin {

// The card forms open modally over `owner`.
std::unique_ptr<CardPrompter> makeFormPrompter(QWidget* owner);

}  // namespace tarvelin
