/*
 * Sets the Fusion style and a palette whose roles come from the named system colours through
 * qColorOf. Both Mid and Dark take the button shadow colour, and the alternate base uses the
 * button face rather than the window colour.
 */
#include "platform/app_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "platform/qt_color.h"

namespace vm {

void applyAppStyle(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  QPalette palette;
  palette.setColor(QPalette::Window, qColorOf(clBtnFace));
  palette.setColor(QPalette::Button, qColorOf(clBtnFace));
  palette.setColor(QPalette::Base, qColorOf(clWindow));
  palette.setColor(QPalette::AlternateBase, qColorOf(clBtnFace));
  palette.setColor(QPalette::WindowText, qColorOf(clWindowText));
  palette.setColor(QPalette::Text, qColorOf(clWindowText));
  palette.setColor(QPalette::ButtonText, qColorOf(clBtnText));
  palette.setColor(QPalette::Highlight, qColorOf(clHighlight));
  palette.setColor(QPalette::HighlightedText, qColorOf(clHighlightText));
  palette.setColor(QPalette::Light, qColorOf(clBtnHighlight));
  palette.setColor(QPalette::Mid, qColorOf(clBtnShadow));
  palette.setColor(QPalette::Dark, qColorOf(clBtnShadow));
  app.setPalette(palette);
}

}  // namespace vm
