// The run of the program as the screen runtime sees it: clock, message boxes, the loaded
// screens, the end of the program, and the boundary at which events enter screen code.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "forms/key_repeats.h"
#include "forms/last_input.h"
#include "forms/look.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

class Form;
class Runtime;

// Thrown by Runtime::end(); unwinds the rest of the event that ended the program.
struct AppEnded {};

// The single instance of every loaded screen.
class FormsRegistry {
  public:
    FormsRegistry() = default;
    ~FormsRegistry();
    FormsRegistry(const FormsRegistry&) = delete;
    FormsRegistry& operator=(const FormsRegistry&) = delete;

    Form* find(std::type_index type) const;
    // Creates the screen and runs its load handler; it stays hidden.
    Form& load(std::type_index type, const std::function<std::unique_ptr<Form>()>& make);
    // Forgets an unloaded screen; its widget is destroyed once the current event is over.
    void forget(Form& form);
    std::vector<Form*> loaded() const;
    void destroyForgotten();

  private:
    // Context of the queued clean-up; destroying it drops a clean-up still in the queue.
    QObject cleanupContext_;
    std::unordered_map<std::type_index, std::unique_ptr<Form>> forms_;
    std::vector<std::unique_ptr<Form>> forgotten_;
};

// Typed access to the registry: forms.get<Options>() loads the screen hidden on first use.
template <class Owner>
class Forms {
  public:
    Forms(Owner& owner, FormsRegistry& registry) : owner_(owner), registry_(registry) {}

    template <class T>
    T& get() {
        if (Form* existing = registry_.find(typeid(T))) {
            return static_cast<T&>(*existing);
        }
        return static_cast<T&>(
            registry_.load(typeid(T), [this] { return std::make_unique<T>(owner_); }));
    }

    template <class T>
    bool isLoaded() const {
        return registry_.find(typeid(T)) != nullptr;
    }

  private:
    Owner& owner_;
    FormsRegistry& registry_;
};

// Message boxes as screens call them. A box runs its own event loop; events inside it are
// boundaries of their own, and an end of the program inside it unwinds the caller too.
class MessageBoxes {
  public:
    MessageBoxes(Runtime& runtime, Dialogs& dialogs) : runtime_(runtime), dialogs_(dialogs) {}
    MsgResult msgBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                     MsgIcon icon = MsgIcon::None, const QString& title = {});

  private:
    Runtime& runtime_;
    Dialogs& dialogs_;
};

class Runtime {
  public:
    Runtime(Clock& clock, Dialogs& dialogs, Look look = Look());
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Clock& clock;
    MessageBoxes dialogs;
    FormsRegistry loadedForms;
    KeyRepeats keyRepeats;
    LastInput lastInput;
    const Look look;

    // Closes every screen at once, without questions, and unwinds the current event.
    [[noreturn]] void end();
    bool ended() const { return ended_; }
    void setOnEnded(std::function<void()> onEnded) { onEnded_ = std::move(onEnded); }

    // Runs screen code for one event. Only the outermost call catches the end of the program,
    // so the handler that ended it runs no further; forgotten screens are destroyed after it.
    void dispatch(const std::function<void()>& handler);

    // Brings forward the screen the user worked in last, or else any visible one: what a second
    // start of the program asks of the running one.
    void bringForward();
    void noteActivated(Form& form);

  private:
    friend class MessageBoxes;
    int depth_ = 0;
    bool ended_ = false;
    std::function<void()> onEnded_;
    QPointer<Form> lastActive_;
};
