/*
 * Keeps one Form per type in FormsRegistry. Unloaded forms move to a list that a queued call
 * empties after the current event. Runtime::dispatch counts nesting depth, and only the outermost
 * call swallows the AppEnded that end() throws. MessageBoxes zeroes that depth while a box runs,
 * then rethrows if the program ended inside it.
 */
#include "forms/runtime.h"

#include "forms/form.h"
#include "platform/key_state.h"
#include "platform/single_instance.h"

FormsRegistry::~FormsRegistry() = default;

Form* FormsRegistry::find(std::type_index type) const {
    const auto found = forms_.find(type);
    return found == forms_.end() ? nullptr : found->second.get();
}

Form& FormsRegistry::load(std::type_index type,
                          const std::function<std::unique_ptr<Form>()>& make) {
    // The entry exists before load runs, so a find made from the load handler returns this form
    // instead of building another.
    Form& form = *(forms_[type] = make());
    form.load();
    return form;
}

void FormsRegistry::forget(Form& form) {
    for (auto it = forms_.begin(); it != forms_.end(); ++it) {
        if (it->second.get() == &form) {
            // Ownership moves out before the erase, so erasing does not destroy the form.
            forgotten_.push_back(std::move(it->second));
            forms_.erase(it);
            // Never destroyed inside the event that unloaded it: that event may be its own.
            QMetaObject::invokeMethod(
                &cleanupContext_, [this] { destroyForgotten(); }, Qt::QueuedConnection);
            return;
        }
    }
}

std::vector<Form*> FormsRegistry::loaded() const {
    std::vector<Form*> all;
    for (const auto& entry : forms_) {
        all.push_back(entry.second.get());
    }
    return all;
}

void FormsRegistry::destroyForgotten() {
    forgotten_.clear();
}

MsgResult MessageBoxes::msgBox(const QString& text, MsgButtons buttons, MsgIcon icon,
                               const QString& title) {
    // With depth 0, events in the box's own loop are outermost dispatches. Each catches its own
    // end, and the caller's depth is put back afterwards.
    const int outerDepth = runtime_.depth_;
    runtime_.depth_ = 0;
    const MsgResult result = dialogs_.msgBox(text, buttons, icon, title);
    runtime_.depth_ = outerDepth;
    if (runtime_.ended()) {
        throw AppEnded{};
    }
    return result;
}

Runtime::Runtime(Clock& clockService, Dialogs& dialogService, Look lookChosen)
    : clock(clockService), dialogs(*this, dialogService), keyRepeats(keyIsDown), look(lookChosen) {}

Runtime::~Runtime() {
    // Forms still waiting for the queued clean-up are destroyed here, since the queued call dies
    // with the registry.
    for (Form* form : loadedForms.loaded()) {
        form->discard();
    }
    loadedForms.destroyForgotten();
}

void Runtime::end() {
    if (!ended_) {
        ended_ = true;
        // loaded() is a copy, so forget's erasing does not disturb this loop.
        for (Form* form : loadedForms.loaded()) {
            form->discard();
            loadedForms.forget(*form);
        }
        if (onEnded_) {
            onEnded_();
        }
    }
    throw AppEnded{};
}

void Runtime::dispatch(const std::function<void()>& handler) {
    if (ended_) {
        return;
    }
    // A nested call lets AppEnded pass on to the outermost one.
    if (depth_ > 0) {
        handler();
        return;
    }
    // The guard restores the depth even when the handler throws.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(depth_);
    try {
        handler();
    } catch (const AppEnded&) {
    }
}

void Runtime::noteActivated(Form& form) {
    lastActive_ = &form;
}

void Runtime::bringForward() {
    // QPointer is null once the form has been destroyed.
    Form* target = lastActive_ && lastActive_->isVisible() ? lastActive_.data() : nullptr;
    for (Form* form : loadedForms.loaded()) {
        if (target == nullptr && form->isVisible()) {
            target = form;
        }
    }
    if (target != nullptr) {
        uncoverWindow(*target);
        target->bringForward();
    }
}
