-- Run by ardour7-lua: a session with one audio track carrying Ardour's sine
-- generator and then Quorl (LV2), Quorl's OutputMix set from QUORL_MIX,
-- saved for ardour7-export.
-- QUORL_ARDOUR_DIR names the session folder; the session is called "quorl".
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(os.getenv("QUORL_ARDOUR_DIR"), "quorl", 48000)
assert(s, "no session")
local tracks = s:new_audio_track(1, 1, nil, 1, "Spring", ARDOUR.PresentationInfo.max_order,
                                 ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "no track")
local plugin = ARDOUR.LuaAPI.new_plugin(s, "http://ferrowind.example/lv2/quorl", ARDOUR.PluginType.LV2, "")
assert(not plugin:isnil(), "Quorl not found")
local sine = ARDOUR.LuaAPI.new_luaproc(s, "SinGen")
assert(not sine:isnil(), "no sine generator")
assert(tracks:front():add_processor_by_index(sine, 0, nil, true), "cannot add the sine generator")
assert(tracks:front():add_processor_by_index(plugin, 1, nil, true), "cannot add Quorl to the track")
-- Controls count from 0 in port order: OutputMix is the ninth.
assert(ARDOUR.LuaAPI.set_processor_param(plugin, 8, tonumber(os.getenv("QUORL_MIX"))), "no OutputMix control")
print("quorl-on-track " .. plugin:display_name())
s:save_state("", false, false, false, false, false)
close_session()
