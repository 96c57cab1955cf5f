"use strict";
// The replay board of the tournament report. Every text comes from the data block and
// reaches the page only as text (textContent), never as markup.
(function () {
  var data = JSON.parse(document.getElementById("report-data").textContent);
  var ROWS = 6, COLS = 6, PLAY_MS = 600, IDLE_MS = 20000;
  var board = document.getElementById("board");
  var lastTouch = 0;

  function reloadLater() {
    if (!data.live) return;
    window.setTimeout(function () {
      // A reader in the middle of a replay keeps it; the page reloads once left alone.
      if (playing || Date.now() - lastTouch < IDLE_MS) return reloadLater();
      window.location.reload();
    }, data.reload * 1000);
  }
  var playing = null;
  reloadLater();
  if (!board) return;

  var cells = [];
  for (var i = 0; i < ROWS * COLS; i++) {
    var img = document.createElement("img");
    img.alt = "";
    img.className = "cell";
    img.dataset.cell = String(i);
    board.appendChild(img);
    cells.push(img);
  }
  var caption = document.getElementById("replay-caption");
  var moveText = document.getElementById("replay-move");
  var resultText = document.getElementById("replay-result");
  var slider = document.getElementById("slider");
  var picker = document.getElementById("game");
  var playButton = document.getElementById("play");
  var replayable = [];
  data.games.forEach(function (game, k) {
    if (game.m === null) return;
    replayable.push(k);
    var option = document.createElement("option");
    option.value = String(k);
    option.textContent = (k + 1) + ". " + game.c;
    picker.appendChild(option);
  });
  var game = null, gameIndex = -1, shown = 0;

  // The position after the first `count` moves: cell -> 0, 1 or 2.
  function position(moves, count) {
    var cellsOf = [];
    for (var c = 0; c < ROWS * COLS; c++) cellsOf.push(0);
    for (var m = 0; m < count; m++) {
      var col = moves.charCodeAt(m) - 48;
      for (var row = ROWS - 1; row >= 0; row--) {
        if (cellsOf[row * COLS + col] === 0) {
          cellsOf[row * COLS + col] = m % 2 === 0 ? 1 : 2;
          break;
        }
      }
    }
    return cellsOf;
  }

  function draw() {
    var moves = game.m, end = shown === moves.length;
    var cellsOf = position(moves, shown);
    var winning = end ? game.w : [];
    cells.forEach(function (img, c) {
      var p = cellsOf[c], face = data.faces.hole;
      if (p !== 0) {
        face = data.faces.playing[p - 1];
        if (end && game.r === 3) face = data.faces.drawn[p - 1];
        else if (end && winning.indexOf(c) >= 0) face = data.faces.winning[p - 1];
        else if (end && winning.length > 0 && p !== game.r) face = data.faces.losing[p - 1];
      }
      img.src = face;
      img.dataset.player = String(p);
      img.classList.toggle("win", winning.indexOf(c) >= 0);
    });
    slider.max = String(moves.length);
    slider.value = String(shown);
    moveText.textContent = "Move " + shown + " of " + moves.length;
    resultText.textContent = end ? game.t : "";
    board.dataset.end = end ? "yes" : "no";
  }

  function stop() {
    if (playing) window.clearInterval(playing);
    playing = null;
    playButton.textContent = "Play";
  }

  function go(count) {
    shown = Math.max(0, Math.min(game.m.length, count));
    if (shown === game.m.length) stop();
    draw();
  }

  function choose(k, scroll) {
    if (replayable.indexOf(k) < 0) return false;
    stop();
    gameIndex = k;
    game = data.games[k];
    caption.textContent = "Game " + (k + 1) + ": " + game.c;
    picker.value = String(k);
    go(0);
    if (scroll) document.getElementById("replay").scrollIntoView({block: "start"});
    return true;
  }

  function play() {
    lastTouch = Date.now();
    if (playing) return stop();
    if (shown === game.m.length) go(0);
    playButton.textContent = "Pause";
    playing = window.setInterval(function () { go(shown + 1); }, PLAY_MS);
  }

  // A game chosen by a link is a reader at work too.
  function fromHash() {
    lastTouch = Date.now();
    var match = /^#g(\d+)$/.exec(window.location.hash);
    return match ? choose(Number(match[1]) - 1, true) : false;
  }

  function touched(action) {
    return function () {
      lastTouch = Date.now();
      stop();
      action();
    };
  }
  document.getElementById("first").addEventListener("click", touched(function () { go(0); }));
  document.getElementById("prev").addEventListener("click", touched(function () { go(shown - 1); }));
  document.getElementById("next").addEventListener("click", touched(function () { go(shown + 1); }));
  document.getElementById("last").addEventListener("click", touched(function () { go(game.m.length); }));
  playButton.addEventListener("click", play);
  slider.addEventListener("input", touched(function () { go(Number(slider.value)); }));
  picker.addEventListener("change", touched(function () {
    window.location.hash = "#g" + (Number(picker.value) + 1);
  }));
  window.addEventListener("hashchange", fromHash);
  document.addEventListener("keydown", function (event) {
    var target = event.target;
    if (target === slider || target === picker || event.altKey || event.ctrlKey || event.metaKey) return;
    var keys = {
      ArrowLeft: function () { go(shown - 1); },
      ArrowRight: function () { go(shown + 1); },
      Home: function () { go(0); },
      End: function () { go(game.m.length); }
    };
    if (event.key === " " && target.tagName !== "BUTTON") {
      event.preventDefault();
      return play();
    }
    if (!keys[event.key]) return;
    event.preventDefault();
    touched(keys[event.key])();
  });

  // A page opened on a game's address shows that game once laid out.
  var opened = /^#g(\d+)$/.exec(window.location.hash);
  if (!(opened && choose(Number(opened[1]) - 1, false))) choose(replayable[0], false);
  else window.addEventListener("load", function () {
    document.getElementById("replay").scrollIntoView({block: "start"});
  });
})();
