// Texts that do not fit their controls, measured with the fonts the
// controls paint with: labels, push buttons, check boxes and radio buttons,
// group titles, list items, and the skinned labels, radio buttons and
// button captions. For the dialogs' table tests in both languages.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

namespace controls::testing {

struct CutText {
  std::string control;  // class, and where it sits in its window
  std::string text;
  int need = 0;  // pixels the text takes (its height for wrapped texts)
  int room = 0;  // pixels the control gives it
};

inline std::vector<CutText> CutTexts(QWidget& root) {
  std::vector<CutText> out;
  auto name = [&root](const QWidget* w) {
    const QRect g(w->mapTo(&root, QPoint(0, 0)), w->size());
    return std::string(w->metaObject()->className()) + " at " + std::to_string(g.x()) + "," +
           std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height());
  };
  auto width = [](const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
  };
  auto check = [&](const QWidget* w, const QString& text, int need, int room) {
    if (!text.isEmpty() && need > room) out.push_back({name(w), text.toStdString(), need, room});
  };
  auto line = [&](const QWidget* w, const QString& text, const QFont& font, int room) {
    check(w, text, width(font, text), room);
  };
  auto wrapped = [&](const QWidget* w, const QString& text, const QFont& font, const QRect& box) {
    const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, text);
    check(w, text, need.height(), box.height());
  };
  for (QWidget* w : root.findChildren<QWidget*>()) {
    // Only what shows inside this window: other windows are measured apart.
    if (!w->isVisibleTo(&root) || w->window() != root.window()) continue;
    if (!root.rect().intersects(QRect(w->mapTo(&root, QPoint(0, 0)), w->size()))) continue;
    w->ensurePolished();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap())
        wrapped(l, l->text(), l->font(), l->contentsRect());
      else
        line(l, l->text(), l->font(), l->contentsRect().width() - 2 * std::max(0, l->margin()));
    } else if (auto* p = qobject_cast<QPushButton*>(w)) {
      line(p, p->text(), p->font(), p->width() - 4);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (!b->text().isEmpty()) check(b, b->text(), b->sizeHint().width(), b->width());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      line(g, g->title(), g->font(), g->width() - 8);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox o;
      o.initFrom(c);
      const int room =
          c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width();
      for (int i = 0; i < c->count(); ++i) line(c, c->itemText(i), c->font(), room);
    } else if (auto* s = dynamic_cast<FStatic*>(w)) {
      const QString text = QString::fromStdU16String(s->GetText());
      if (s->IsSingleLine())
        line(s, text, s->font(), s->width());
      else
        wrapped(s, text, s->font(), s->rect());
    } else if (auto* f = dynamic_cast<FLabelBase*>(w)) {
      line(f, QString::fromStdU16String(f->GetText()), f->font(), f->width());
    } else if (auto* r = dynamic_cast<FRadioButton*>(w)) {
      line(r, QString::fromStdU16String(r->GetWindowText()), r->font(), r->TextBox().width());
    } else if (auto* fb = dynamic_cast<FButton*>(w)) {
      line(fb, QString::fromStdU16String(fb->GetCaption()), fb->CaptionFont(fb->logicalDpiY()),
           fb->CaptionBox().width());
    }
  }
  return out;
}

// A label whose painted text overlaps another control, or comes within
// `gap` pixels of the one after it: it fits its own box but runs into its
// neighbour. A box just before the text (a check box and its caption) is no
// fault.
struct TouchingText {
  std::string label;  // class, and where it sits in its window
  std::string text;
  std::string other;  // the control it runs into
};

inline std::vector<TouchingText> TouchingTexts(QWidget& root, int gap = 3) {
  std::vector<TouchingText> out;
  auto where = [&root](const QWidget* w) {
    const QRect g(w->mapTo(&root, QPoint(0, 0)), w->size());
    return std::string(w->metaObject()->className()) + " at " + std::to_string(g.x()) + "," +
           std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height());
  };
  auto shown = [&root](const QWidget* w) {
    return w->isVisibleTo(&root) && w->window() == root.window() &&
           root.rect().intersects(QRect(w->mapTo(&root, QPoint(0, 0)), w->size()));
  };
  // The painted text of a single-line label, in `root`'s coordinates.
  auto textRect = [&root](const QWidget* w, const QString& text, const QFont& font, Qt::Alignment align,
                          const QRect& box) {
    const QFontMetrics fm(font);
    const QSize size(fm.horizontalAdvance(text), fm.height());
    const QRect r = QStyle::alignedRect(Qt::LeftToRight, align, size.boundedTo(QSize(100000, box.height())), box);
    return r.translated(w->mapTo(&root, QPoint(0, 0)));
  };
  const QList<QWidget*> all = root.findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!shown(w)) continue;
    w->ensurePolished();
    QRect painted;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && l->pixmap(Qt::ReturnByValue).isNull() && !l->text().isEmpty()) {
      text = l->text();
      painted = textRect(l, text, l->font(), l->alignment(), l->contentsRect());
    } else if (auto* s = dynamic_cast<FStatic*>(w); s && s->IsSingleLine() && !s->GetText().empty()) {
      text = QString::fromStdU16String(s->GetText());
      const UINT f = s->GetTextFormat();
      const Qt::Alignment h = (f & DT_CENTER) ? Qt::AlignHCenter : (f & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
      painted = textRect(s, text, s->font(), h | Qt::AlignVCenter, s->rect());
    } else {
      continue;
    }
    const QRect reach = painted.adjusted(0, 0, gap, 0);
    const QRect own(w->mapTo(&root, QPoint(0, 0)), w->size());
    for (QWidget* o : all) {
      if (o == w || !shown(o) || qobject_cast<QGroupBox*>(o) || o->isAncestorOf(w) || w->isAncestorOf(o)) continue;
      const QRect other(o->mapTo(&root, QPoint(0, 0)), o->size());
      // Panels and backgrounds under the label are not neighbours.
      if (other.contains(own)) continue;
      if (other.intersects(painted) || (other.intersects(reach) && other.left() > painted.left()))
        out.push_back({where(w), text.toStdString(), where(o)});
    }
  }
  return out;
}

inline std::string Describe(const std::vector<TouchingText>& touching) {
  std::string s;
  for (const TouchingText& t : touching) s += t.label + ": \"" + t.text + "\" runs into " + t.other + "\n";
  return s;
}

// "control: "text" needs N, has M" lines, for a failure message.
inline std::string Describe(const std::vector<CutText>& cut) {
  std::string s;
  for (const CutText& c : cut)
    s += c.control + ": \"" + c.text + "\" needs " + std::to_string(c.need) + ", has " + std::to_string(c.room) + "\n";
  return s;
}

}  // namespace controls::testing
