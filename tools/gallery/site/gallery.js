// The index's filter box and order: cards whose file name or title holds
// every word typed stay shown; the order is by file name (as written) or by
// title. Only the cards' own attributes are read; nothing is fetched.
'use strict';

(function () {
  var filter = document.getElementById('filter');
  var order = document.getElementById('order');
  var cards = document.getElementById('cards');
  var count = document.getElementById('count');
  var none = document.getElementById('none');
  if (!filter || !order || !cards) return;
  var all = Array.prototype.slice.call(cards.children);

  function sortKey(card) {
    return (card.getAttribute('data-title') || card.getAttribute('data-name')).toLowerCase();
  }

  function show() {
    var words = filter.value.toLowerCase().split(/\s+/).filter(Boolean);
    var shown = 0;
    all.forEach(function (card) {
      var text = (card.getAttribute('data-name') + ' ' + card.getAttribute('data-title')).toLowerCase();
      card.hidden = !words.every(function (word) { return text.indexOf(word) >= 0; });
      if (!card.hidden) ++shown;
    });
    count.textContent = shown === all.length ? all.length + (all.length === 1 ? ' map' : ' maps')
                                             : shown + ' of ' + all.length + ' maps';
    if (none) none.hidden = shown !== 0;
  }

  function arrange() {
    var sorted = all.slice();
    if (order.value === 'title') {
      sorted.sort(function (a, b) {
        var x = sortKey(a), y = sortKey(b);
        return x < y ? -1 : x > y ? 1 : all.indexOf(a) - all.indexOf(b);
      });
    }
    sorted.forEach(function (card) { cards.appendChild(card); });
  }

  filter.addEventListener('input', show);
  order.addEventListener('change', arrange);
  order.disabled = false;
  filter.disabled = false;
  arrange();
  show();
})();
