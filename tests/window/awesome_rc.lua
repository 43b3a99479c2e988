-- The least that awesome manages windows on, in place of the user's configuration: windows
-- float, as awesome's own configuration has them on its first tag, and the keys of that
-- configuration maximise the focused one (Mod4+M) and close it (Mod4+Shift+C).
local awful = require("awful")
local gears = require("gears")
require("awful.autofocus")

awful.layout.layouts = {awful.layout.suit.floating}
awful.screen.connect_for_each_screen(function(screen)
  awful.tag({"1"}, screen, awful.layout.layouts[1])
end)

local client_keys = gears.table.join(
  awful.key({"Mod4"}, "m", function(client)
    client.maximized = not client.maximized
    client:raise()
  end),
  awful.key({"Mod4", "Shift"}, "c", function(client) client:kill() end))

awful.rules.rules = {
  {rule = {}, properties = {keys = client_keys, focus = awful.client.focus.filter, raise = true,
                            screen = awful.screen.preferred,
                            placement = awful.placement.no_overlap + awful.placement.no_offscreen}},
}
