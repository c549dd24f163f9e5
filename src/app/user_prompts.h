// What the commands ask of the user and tell them: errors, plain messages, the question asked
// before changes would be lost, the file dialogs and the printer. The main window gives the
// real dialogs; tests answer for the user.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vm {

class TIEPrinter;
class TImageIO;

enum class UnsavedAnswer { Save, Discard, Cancel };

struct UserPrompts {
  std::function<void(const QString& title, const QString& text)> ShowError;
  std::function<void(const QString& text)> ShowMessage;
  // Asked for each image with changes not saved before they would be lost.
  std::function<UnsavedAnswer(const QString& fileName)> AskToSave;
  // The open and save dialogs on an image's engine; they return the chosen path, empty when
  // cancelled. The save dialog starts on the given name (none when empty).
  std::function<QString(TImageIO& io)> ExecuteOpenDialog;
  std::function<QString(TImageIO& io, const QString& initialName)> ExecuteSaveDialog;
  // The printer the print dialog offers; the system's printers when empty.
  std::function<std::shared_ptr<TIEPrinter>()> OpenPrinter;
};

}  // namespace vm
