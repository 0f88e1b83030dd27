-- Loaded by OBS with the test's scene collection: hides the source "Photo A" one second after
-- loading and shows it again a second later, logging each step.
obs = obslua
local ticks = 0

local function set_visible(visible)
  local source = obs.obs_get_source_by_name("Scene")
  local item = obs.obs_scene_find_source(obs.obs_scene_from_source(source), "Photo A")
  if item ~= nil then obs.obs_sceneitem_set_visible(item, visible) end
  obs.obs_source_release(source)
  obs.script_log(obs.LOG_INFO, visible and "quor-vantor test: shown" or "quor-vantor test: hidden")
end

function tick()
  ticks = ticks + 1
  if ticks == 1 then set_visible(false) end
  if ticks == 2 then
    set_visible(true)
    obs.timer_remove(tick)
  end
end

function script_load(settings)
  obs.timer_add(tick, 1000)
end
