// Plugs every area of the program in before the start-up runs: each area library
// offers one registration function (its forms into the form registry, its slots
// of the start-up hooks), and RegisterAreas calls them all. An area that joins the
// program adds its call here.
#pragma once

namespace temvora {

void RegisterAreas();

} // namespace temvora
