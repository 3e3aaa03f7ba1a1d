// Forms and the application object that creates them and runs the loop.
#pragma once

#include <exception>
#include <memory>
#include <typeinfo>

#include "Controls.h"

class TForm : public TWinControl {
public:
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

// When true, a form of a derived class can only be made from its own form
// description.
extern bool RequireDerivedFormResource;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  // Makes a form of class T owned by the application, stores it in `reference`
  // and reads its form description; the first form becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    T* form = new T;
    reference = form;
    try {
      AdoptForm(*form, typeid(T));
    } catch (...) {
      reference = nullptr;
      throw;
    }
  }
  // Shows the main form and dispatches events until it is closed.
  void Run();
  // Reports the exception being handled; call it from inside a catch block.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& error);

  TForm* MainForm() const { return FMainForm; }
  std::string Title = "zhmi";
  ws::WidgetSet& WidgetSet() { return *FWidgetSet; }

private:
  void AdoptForm(TForm& form, const std::type_info& type);
  static void FinalizeFirst();

  std::unique_ptr<ws::WidgetSet> FWidgetSet;
  bool FInitialized = false;
  TForm* FMainForm = nullptr;
};

extern TApplication* Application;
