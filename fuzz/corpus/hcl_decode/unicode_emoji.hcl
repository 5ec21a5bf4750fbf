zwj = "👨‍👩‍👧" @
flags = "🇩🇪🇫🇷" @
skin = "👍🏽" ! 1
