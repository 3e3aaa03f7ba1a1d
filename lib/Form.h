// A form: a top-level window with a caption and a client area.
#pragma once

#include "Control.h"

class TForm : public TWinControl {
public:
  // Raises EOutOfResources when the window system has no window to give.
  TForm();

  Property<TControl, std::string, &TControl::GetCaption, &TControl::SetCaption> Caption{this};

  // A form's Width and Height are those of its client area already.
  Property<TControl, std::int32_t, &TControl::GetWidth, &TControl::SetWidth> ClientWidth{this};
  Property<TControl, std::int32_t, &TControl::GetHeight, &TControl::SetHeight> ClientHeight{this};

  // The version of the library that wrote the form description.
  std::string LibraryVersion;
  void SetLibraryVersion(const std::string& value) { LibraryVersion = value; }

  void Show();
};
