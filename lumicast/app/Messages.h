// The program's message boxes. Tests replace them with a hook that records
// the box and answers it, so that no modal loop waits for a person.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace lumicast {

// An information box with the single button OK.
void InfoBox(QWidget* parent, const QString& title, const QString& text);
// An information box whose single button reads `button`.
void InfoBox(QWidget* parent, const QString& title, const QString& text, const QString& button);

// The saved-photo box: true when the operator chooses Open.
bool AskOpenPhoto(const QString& title, const QString& text, const QString& path);

struct BoxHook {
  // title, text (for the photo box: text and path joined by '\n'); the
  // answer is used by AskOpenPhoto only.
  std::function<bool(const QString& title, const QString& text)> show;
};
void SetBoxHook(BoxHook hook);

}  // namespace lumicast
