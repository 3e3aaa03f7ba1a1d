#include "Application.h"

#include <cstdio>

#include "Errors.h"
#include "FormStream.h"
#include "Messages.h"
#include "Registry.h"
#include "ResourceNames.h"
#include "Resources.h"

bool RequireDerivedFormResource = false;

TApplication* Application = new TApplication;

namespace {

// The application, its forms and its driver are freed once, when the main
// thread ends. The run time ends the thread's objects before it runs any exit
// handler or static destructor, so the forms and the connection to the window
// system go before the clean-up that the window system's libraries register
// at exit, whenever they registered it.
struct Finalization {
  ~Finalization() {
    delete Application;
    Application = nullptr;
  }
};

void FinalizeWhenTheMainThreadEnds() {
  static thread_local Finalization finalization;
  static_cast<void>(&finalization);
}

}  // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() { DestroyComponents(); }

void TApplication::Initialize() {
  if (FConnected) return;
  if (Title.empty()) Title = EnsureDriver().ProgramName();
  const std::string failure = FDriver->Connect();
  FinalizeWhenTheMainThreadEnds();
  if (!failure.empty()) throw Exception(failure);
  FConnected = true;
}

widgetset::Driver& TApplication::ConnectedDriver() {
  Initialize();
  return *FDriver;
}

widgetset::Driver& TApplication::EnsureDriver() {
  if (!FDriver) FDriver = widgetset::CreateDriver();
  return *FDriver;
}

std::optional<std::string_view> TApplication::Resource(std::string_view name) {
  if (std::optional<std::string_view> embedded = resources::FindEmbedded(name)) return embedded;
  return EnsureDriver().SystemResource(name);
}

void TApplication::AdoptForm(TForm& form, const std::type_info& type, bool described) {
  InsertComponent(&form);
  try {
    if (described) ReadDescription(form, type);
  } catch (...) {
    delete &form;
    throw;
  }
  if (!FMainForm) FMainForm = &form;
}

void TApplication::ReadDescription(TForm& form, const std::type_info& type) {
  const TClassInfo* info = ClassOf(type);
  const std::string className = info ? info->Name : "TForm";
  if (std::optional<std::string_view> stream = Resource(resourcenames::FormResource(className)))
    formstream::Read(form, *stream);
  else if (RequireDerivedFormResource && typeid(form) != typeid(TForm))
    throw EResNotFound(messages::FormResourceNotFound(className));
}

void TApplication::RemoveComponent(TComponent* component) {
  if (component == FMainForm) FMainForm = nullptr;
  TComponent::RemoveComponent(component);
}

void TApplication::Run() {
  if (!FMainForm) return;
  FMainForm->Show();
  FDriver->Run(FMainForm->Handle());
}

void TApplication::HandleException(TObject*) {
  try {
    try {
      throw;
    } catch (const std::exception& error) {
      ShowException(error);
    } catch (...) {
      ShowException(Exception("Unknown error"));
    }
  } catch (...) {
    // Reporting failed too (no memory left for the message); there is no one left to tell.
  }
}

void TApplication::ShowException(const std::exception& error) {
  std::fputs((Title + ": " + error.what() + "\n").c_str(), stderr);
  if (!FDriver || FShowingError || !(FConnected || FDriver->ShowsErrorsUnconnected())) return;
  struct Open {
    bool& showing;
    explicit Open(bool& s) : showing(s) { showing = true; }
    ~Open() { showing = false; }
  } open(FShowingError);
  FDriver->ShowError(Title, error.what());
}
