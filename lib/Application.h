// The application object: it connects to the window system, creates the
// forms, runs the event loop and reports errors.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "Form.h"
#include "WidgetSet.h"

// When true, a form of a derived class can only be made from its own form
// description.
extern bool RequireDerivedFormResource;

class TApplication : public TComponent {
public:
  TApplication();
  ~TApplication() override;

  // Makes the widget set's driver and connects it to the window system;
  // raises when it cannot. Later calls do nothing once it has connected.
  void Initialize();
  // Makes a form of class T owned by the application, stores it in `reference`
  // and reads its form description; the first form becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    MakeForm(reference, true);
  }
  // Makes a form of class T as CreateForm does but reads no form
  // description, whatever RequireDerivedFormResource says: the program makes
  // its controls itself.
  template <class T>
  void CreateFormWithoutDescription(T*& reference) {
    MakeForm(reference, false);
  }
  // Shows the main form and dispatches events until it is closed.
  void Run();
  // Reports the exception being handled; call it from inside a catch block.
  void HandleException(TObject* Sender);
  // Reports `error` on standard error and in a message box where one can be
  // shown. At most one box is open at a time: an error raised while it is
  // open, by an event its modal loop dispatched, goes to standard error only.
  void ShowException(const std::exception& error);
  // True while the widget set's ShowError has not returned. Ticks are dropped
  // meanwhile, so that a handler that fails on every tick cannot fail again
  // behind its own box, and Win32 never re-enters a running handler, as Qt's
  // loop does not. Where ShowError returns at once, ticks go on (WidgetSet.h).
  bool ShowingError() const { return FShowingError; }

  // Calls `handler`, reporting whatever it raises: the barrier every call
  // from the window system enters through (WidgetSetCalls.cpp).
  template <class Handler>
  void Guarded(TObject* sender, Handler&& handler) noexcept {
    try {
      handler();
    } catch (...) {
      HandleException(sender);
    }
  }

  // Forgets the main form when it is freed.
  void RemoveComponent(TComponent* component) override;

  TForm* MainForm() const { return FMainForm; }
  // A raw-data resource the program carries: embedded in it, or kept by the system.
  std::optional<std::string_view> Resource(std::string_view name);

  // The title of error boxes; the program's name unless set.
  std::string Title;

private:
  // The controls and the timer are the library's only way to the driver: the
  // program above it reaches the window system through them alone.
  friend class TControl;
  friend class TForm;
  friend class TButton;
  friend class TTimer;
  // The window system's side of the application, connected first if it is not yet.
  widgetset::Driver& ConnectedDriver();
  // The driver, made on first use and not connected by it; it connects in Initialize.
  widgetset::Driver& EnsureDriver();
  template <class T>
  void MakeForm(T*& reference, bool described) {
    Initialize();
    T* form = new T;
    reference = form;
    try {
      AdoptForm(*form, typeid(T), described);
    } catch (...) {
      reference = nullptr;
      throw;
    }
  }
  // Takes the form into the application, reading its description if
  // `described`; the first form becomes the main form. Frees the form if it
  // cannot be read.
  void AdoptForm(TForm& form, const std::type_info& type, bool described);
  void ReadDescription(TForm& form, const std::type_info& type);

  std::unique_ptr<widgetset::Driver> FDriver;
  bool FConnected = false;
  bool FShowingError = false;
  TForm* FMainForm = nullptr;
};

extern TApplication* Application;
