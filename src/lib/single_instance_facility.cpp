#include "single_instance_facility.h"

#include <memory>

#include "private_folder.h"
#include "single_instance.h"

namespace tessaline {

Facility single_instance_facility(SingleInstanceSetup setup) {
  Facility facility;
  facility.name = "single-instance";
  auto listener = std::make_shared<std::unique_ptr<SecondLaunchListener>>();
  facility.init = [setup = std::move(setup), listener](const AppConfig& config, AppHandle& handle) -> FacilityStart {
    auto folder = instance_runtime_folder(*setup.env, config.identifier);
    if (!folder.ok()) return {};  // no private folder: an ordinary start without the exchange

    auto context = std::make_shared<SecondLaunchContext>();
    context->env = setup.env;
    context->pending_opens = setup.pending_opens ? setup.pending_opens() : nullptr;
    context->deep_link = setup.deep_link;
    context->deep_link_schemes = config.deep_link_schemes;
    context->emit = handle.emit;
    // Presenting the window restores a minimised one and gives it the focus.
    context->window.exists = [] { return true; };
    context->window.focus = handle.show_main_window;

    InstanceStart start = forward_or_become(folder.value(), config.identifier, setup.argv, current_folder_text(),
                                            [context](SecondLaunch launch) { on_second_instance(launch, *context); },
                                            handle.post_to_main, setup.deadline);
    if (start.forwarded) return {0};
    *listener = std::move(start.listener);
    if (*listener && (*listener)->fd() >= 0) {
      // Later starts are accepted from the event loop and delivered to it, so on_second_instance
      // runs on the main thread. Without a loop to watch with, holding the lock would leave them
      // waiting for good.
      if (handle.watch_readable && handle.post_to_main)
        handle.watch_readable((*listener)->fd(), [listener] { (*listener)->handle_ready(); });
      else
        listener->reset();
    }
    return {};
  };
  return facility;
}

}  // namespace tessaline
